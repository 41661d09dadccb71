#pragma once
// A docking bar that holds windows as pages: with captions, a tab control (32788) switches
// between them; a page added without a caption fills the bar alone, without tabs. The bar owns
// its pages and deletes them when they are removed and when it goes.
#include <string>
#include <vector>

#include "shell/widgets/CDockingBar.h"
#include "shell/widgets/TabControl.h"

namespace shell {

class CTabDockingBar : public CDockingBar {
public:
    static constexpr int kTabControlNumber = 32788;

    explicit CTabDockingBar(QWidget* parent = nullptr);
    ~CTabDockingBar() override;

    void AddPage(QWidget* page, const std::string& caption);
    void RemoveAllPages();

    TabControl* Tabs() const { return tabControl_; }
    const std::vector<QWidget*>& Pages() const { return pages_; }
    int CurrentPage() const { return currentPage_; }
    bool TabsShown() const { return tabsShown_ != 0; }

protected:
    void OnClientResized() override;

private:
    QRect TabbedPageRect() const;
    void TabSelectionChanged(int index);

    TabControl* tabControl_;
    std::vector<QWidget*> pages_;
    int currentPage_ = 0;
    int tabsShown_ = 1;
};

}  // namespace shell
