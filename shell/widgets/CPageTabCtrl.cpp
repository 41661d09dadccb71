/*
 * Holds captions, pages and template numbers in parallel arrays, valid below count_, and shows one
 * page at a time below the tabs. AddPage only collects; CreatePages then makes the tabs and builds
 * and places the pages. After that SelectPage and tab clicks both move current_ and switch
 * visibility through ShowOnly.
 */
#include "shell/widgets/CPageTabCtrl.h"

#include <QTabBar>

#include "shell/widgets/COptionPage.h"

namespace shell {

namespace {
constexpr int kPageMargin = 4;
}  // namespace

CPageTabCtrl::CPageTabCtrl(QWidget* parent) : TabControl(parent) {
    // Qt emits tabBarClicked for mouse clicks only, so SetCurSel in SelectPage does not come back
    // through this handler.
    connect(Tabs(), &QTabBar::tabBarClicked, this, [this](int index) { TabClicked(index); });
}

int CPageTabCtrl::AddPage(const std::string& caption, COptionPage* page, int templateNumber) {
    if (count_ >= kMaxPages) return 0;
    captions_[static_cast<size_t>(count_)] = caption;
    pages_[static_cast<size_t>(count_)] = page;
    templates_[static_cast<size_t>(count_)] = templateNumber;
    ++count_;
    return 1;
}

COptionPage* CPageTabCtrl::Page(int index) const {
    return index >= 0 && index < count_ ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPageTabCtrl::PageTemplate(int index) const {
    return index >= 0 && index < count_ ? templates_[static_cast<size_t>(index)] : 0;
}

bool CPageTabCtrl::CreatePages() {
    // The created_ flag lets the pages be built once; a later call returns false.
    if (count_ == 0 || created_) return false;
    created_ = true;
    for (int index = 0; index < count_; ++index) {
        COptionPage* page = pages_[static_cast<size_t>(index)];
        InsertItem(index, captions_[static_cast<size_t>(index)]);
        if (!page) continue;
        // A page is a child of the control, not a dialog window of its own; it is built from the
        // template number it was made with.
        page->setParent(this, Qt::Widget);
        page->Create();
    }
    // Placing needs the tabs in place first, hence a second loop. QRect::bottom() is the last row
    // inside, so a tab 20 high at y 0 gives 19 + 1 + 4 = 24 for the pages.
    const QRect firstTab = GetItemRect(0);
    for (int index = 0; index < count_; ++index)
        if (COptionPage* page = pages_[static_cast<size_t>(index)])
            page->move(kPageMargin, firstTab.bottom() + 1 + kPageMargin);
    current_ = 0;
    ShowOnly(0);
    return true;
}

QSize CPageTabCtrl::PagesExtent() const {
    QSize extent;
    // A page 300 wide at x 4 has right() 303, so it asks for 303 + 1 + 4 = 308.
    for (int index = 0; index < count_; ++index)
        if (const COptionPage* page = pages_[static_cast<size_t>(index)])
            extent = extent.expandedTo(
                QSize(page->geometry().right() + 1 + kPageMargin, page->geometry().bottom() + 1 + kPageMargin));
    return extent;
}

void CPageTabCtrl::ShowOnly(int index) {
    if (!created_) return;
    for (int other = 0; other < count_; ++other)
        if (COptionPage* page = pages_[static_cast<size_t>(other)]) page->setVisible(other == index);
}

int CPageTabCtrl::SelectPage(int index) {
    if (index < 0 || index >= count_) return -1;
    const int previous = current_;
    if (index != previous) {
        current_ = index;
        ShowOnly(index);
        SetCurSel(index);
    }
    return previous;
}

void CPageTabCtrl::TabClicked(int index) {
    if (index < 0 || index >= count_ || index == current_) return;
    current_ = index;
    ShowOnly(index);
}

}  // namespace shell
