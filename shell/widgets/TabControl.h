#pragma once
// A tab control as the docking tab bar and the page tab control use it: a row of tabs along the
// top of a window whose other children (the pages) the owner places itself.
#include <QWidget>

#include <string>

class QTabBar;

namespace shell {

class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent = nullptr);

    int InsertItem(int index, const std::string& caption);
    void DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);
    // The tab's rectangle in the control; empty for an index without a tab.
    QRect GetItemRect(int index) const;
    QTabBar* Tabs() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* tabs_;
};

}  // namespace shell
