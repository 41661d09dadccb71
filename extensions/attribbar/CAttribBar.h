#pragma once
// The window of the attribute bar: a docking bar holding a tab control (7615), one tab per page,
// and the page lists below the tabs, one shown at a time. The bar owns the page windows. A tab
// the operator picks is reported to the owner once; pages selected from code are not reported.
// The bar is shown while it has pages and hidden while it has none.
#include <QString>

#include <vector>

#include "shell/widgets/CDockingBar.h"

namespace shell {
class TabControl;
}

namespace attribbar {

class AttribBarOwner {
public:
    virtual void OnPageChanged(int index) = 0;

protected:
    ~AttribBarOwner() = default;
};

class CAttribBar : public shell::CDockingBar {
public:
    static constexpr int kTabControlNumber = 7615;

    explicit CAttribBar(QWidget* parent = nullptr);
    ~CAttribBar() override;

    void SetOwner(AttribBarOwner* owner) { owner_ = owner; }
    // The docking bar's creation; the bar starts hidden, without pages.
    bool Create(QMainWindow* frame, int width, int height, int controlNumber, uint32_t style = 0) override;

    // A tab with the title at the end, the page window below it; shown only when it is the only one.
    void AddPage(QWidget* page, const QString& title);
    // Removes the tab and its page window; the first page is shown when pages remain.
    void DeletePage(int index);
    void DeleteAllPages();
    // Shows the page and selects its tab without telling the owner.
    void SelectPage(int index);

    // The selected tab, -1 when none.
    int SelectedTab() const;
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    QWidget* Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    shell::TabControl* Tabs() const { return tabs_; }

protected:
    void OnClientResized() override;

private:
    // The operator picked a tab.
    void OnSelChange();
    void ShowPage(int index, bool focus);
    void ShowWhileItHasPages();
    QRect PageRect() const;

    AttribBarOwner* owner_ = nullptr;
    shell::TabControl* tabs_;
    std::vector<QWidget*> pages_;
    int currentPage_ = 0;
};

}  // namespace attribbar
