/*
 * Uses a tab's index as the index into pages_. AddPage inserts the tab before its page, the tab
 * bar's currentChanged signal leads to TabSelectionChanged, which swaps the shown page, and
 * OnClientResized places the pages again. tabsShown_, set by the latest AddPage, chooses between
 * the tabbed and the bare layout.
 */
#include "shell/widgets/CTabDockingBar.h"

#include <QApplication>
#include <QTabBar>
#include <algorithm>

#include "shell/localisation/ControlNumbers.h"

namespace shell {

CTabDockingBar::CTabDockingBar(QWidget* parent) : CDockingBar(parent), tabControl_(new TabControl(Client())) {
    SetControlNumber(tabControl_, kTabControlNumber);
    connect(tabControl_->Tabs(), &QTabBar::currentChanged, this, [this](int index) { TabSelectionChanged(index); });
}

CTabDockingBar::~CTabDockingBar() { RemoveAllPages(); }

// Pages sit 4 pixels in from the tab control's left, 8 below the current tab, in the tab control
// less 8 across and 30 down.
QRect CTabDockingBar::TabbedPageRect() const {
    // bottom() is the last pixel row inside the tab, hence the 1: a tab 24 high at the top ends at
    // row 23, so the page starts at 24 + 8 = 32. Without tabs the empty rectangle gives 0.
    const int tabBottom = tabControl_->GetItemRect(std::max(tabControl_->GetCurSel(), 0)).bottom() + 1;
    return QRect(4, tabBottom + 8, tabControl_->width() - 8, tabControl_->height() - 30);
}

void CTabDockingBar::AddPage(QWidget* page, const std::string& caption) {
    if (!page) return;
    if (!caption.empty()) {
        tabControl_->show();
        tabsShown_ = 1;
        // The first tab makes the tab bar emit currentChanged(0) at once. pages_ is still empty
        // then, so TabSelectionChanged ignores it, and the setVisible below shows the first page.
        tabControl_->InsertItem(tabControl_->GetItemCount(), caption);
        if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
        page->setParent(tabControl_);
        page->setFont(QApplication::font());
        page->setGeometry(TabbedPageRect());
        page->setVisible(pages_.size() == 1);
        return;
    }
    tabControl_->hide();
    pages_.push_back(page);
    page->setParent(Client());
    page->setFont(QApplication::font());
    page->setGeometry(0, 0, Client()->width(), Client()->height() - 30);
    page->show();
    tabsShown_ = 0;
}

void CTabDockingBar::RemoveAllPages() {
    // Removing tabs can emit currentChanged, so the tabs go while the pages are still alive.
    tabControl_->DeleteAllItems();
    std::vector<QWidget*> pages;
    pages.swap(pages_);
    for (QWidget* page : pages) delete page;
    currentPage_ = 0;
}

void CTabDockingBar::OnClientResized() {
    const QSize client = Client()->size();
    if (!tabsShown_) {
        for (QWidget* page : pages_) page->setGeometry(0, 0, client.width(), client.height() - 30);
        return;
    }
    const int lessHeight = IsFloating() || IsHorzDocked() ? 14 : 18;
    // Sized before the pages, because TabbedPageRect reads its width and height.
    tabControl_->setGeometry(4, 7, client.width() - 14, client.height() - lessHeight);
    for (QWidget* page : pages_) page->setGeometry(TabbedPageRect());
}

void CTabDockingBar::TabSelectionChanged(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()) || index == currentPage_) return;
    if (currentPage_ >= 0 && currentPage_ < static_cast<int>(pages_.size())) {
        QWidget* old = pages_[static_cast<size_t>(currentPage_)];
        old->hide();
        old->setEnabled(false);
    }
    QWidget* page = pages_[static_cast<size_t>(index)];
    page->setEnabled(true);
    page->show();
    page->setFocus();
    currentPage_ = index;
}

}  // namespace shell
