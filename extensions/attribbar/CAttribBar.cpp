/*
 * Shows a set of pages one at a time behind a tab control in a docking bar. Entry k of pages_
 * belongs to tab k, so both are always changed together, and currentPage_ holds the index of the
 * page in front. Code here that alters the tabs blocks the tab bar's signals, which leaves
 * OnSelChange to changes from outside, such as a click on a tab. The bar hides itself while it has
 * no pages.
 */
#include "extensions/attribbar/CAttribBar.h"

#include <QFontDatabase>
#include <QSignalBlocker>
#include <QTabBar>

#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/TabControl.h"

namespace attribbar {

namespace {

// Space the bar leaves below the tab control: more where the bar's own edge runs along a side.
constexpr int kFloatingMargin = 14;
constexpr int kSideDockedMargin = 18;

}  // namespace

CAttribBar::CAttribBar(QWidget* parent) : shell::CDockingBar(parent), tabs_(new shell::TabControl(Client())) {
    shell::SetControlNumber(tabs_, kTabControlNumber);
    tabs_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    tabs_->show();
    connect(tabs_->Tabs(), &QTabBar::currentChanged, this, [this] { OnSelChange(); });
}

CAttribBar::~CAttribBar() {
    // The pages first, while the tab control that holds them still stands.
    for (QWidget* page : pages_) delete page;
}

bool CAttribBar::Create(QMainWindow* frame, int width, int height, int controlNumber, uint32_t style) {
    const bool made = shell::CDockingBar::Create(frame, width, height, controlNumber, style);
    ShowWhileItHasPages();
    return made;
}

QRect CAttribBar::PageRect() const {
    const int selected = SelectedTab();
    // With no tab selected, the first one gives the position. A tab at y 2 with height 20 in a 200
    // by 300 control gives a page at (4, 30), 192 wide and 270 high.
    const QRect tab = tabs_->GetItemRect(selected >= 0 ? selected : 0);
    const QRect client = tabs_->rect();
    return QRect(4, tab.y() + tab.height() + 8, client.width() - 8, client.height() - 30);
}

void CAttribBar::OnClientResized() {
    const QSize size = Client()->size();
    const int dockBar = DockBarNumber();
    const bool atSide = dockBar == kLeftDockBar || dockBar == kRightDockBar;
    // A client area of 200 by 300 gives a tab control 186 wide, and 282 high at a side or 286
    // elsewhere.
    tabs_->setGeometry(4, 7, size.width() - 14, size.height() - (atSide ? kSideDockedMargin : kFloatingMargin));
    const QRect place = PageRect();
    for (QWidget* page : pages_) page->setGeometry(place);
}

int CAttribBar::SelectedTab() const { return tabs_->GetCurSel(); }

void CAttribBar::AddPage(QWidget* page, const QString& title) {
    {
        // A tab bar selects its first tab by itself and would announce it before pages_ holds the
        // page.
        const QSignalBlocker silent(tabs_->Tabs());
        tabs_->InsertItem(tabs_->GetItemCount(), title.toStdString());
    }
    pages_.push_back(page);
    page->setParent(tabs_);
    page->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const QRect first = tabs_->GetItemRect(0);
    const QRect client = tabs_->rect();
    page->setGeometry(first.x() + 4, first.y() + first.height() + 8, client.width() - first.x() - 8,
                      client.height() - 30);
    // Reparenting hides a widget, so visibility is set after setParent. Later pages stay hidden
    // until they are selected.
    page->setVisible(pages_.size() == 1);
    ShowWhileItHasPages();
}

void CAttribBar::ShowWhileItHasPages() {
    // A bar without pages is blank: the drawing takes its width until something has attributes.
    setVisible(!pages_.empty());
}

void CAttribBar::DeletePage(int index) {
    if (index < 0 || index >= PageCount()) return;
    {
        const QSignalBlocker silent(tabs_->Tabs());
        tabs_->Tabs()->removeTab(index);
    }
    QWidget* page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    // Later, not now: the page may be the window whose message led here.
    page->hide();
    page->deleteLater();
    if (pages_.empty()) {
        currentPage_ = 0;
        ShowWhileItHasPages();
        return;
    }
    // Worked out before currentPage_ is overwritten. Deleting page 2 while page 0 is in front
    // changes nothing for the owner; deleting page 0 brings another page to index 0, so the owner
    // is told although the index is the same.
    const bool changed = index == 0 || currentPage_ != 0;
    {
        const QSignalBlocker silent(tabs_->Tabs());
        tabs_->SetCurSel(0);
    }
    currentPage_ = 0;
    ShowPage(0, false);
    if (changed && owner_) owner_->OnPageChanged(0);
}

// The owner is not called, since no page is left to report.
void CAttribBar::DeleteAllPages() {
    {
        const QSignalBlocker silent(tabs_->Tabs());
        tabs_->DeleteAllItems();
    }
    for (QWidget* page : pages_) {
        page->hide();
        page->deleteLater();
    }
    pages_.clear();
    currentPage_ = 0;
    ShowWhileItHasPages();
}

void CAttribBar::ShowPage(int index, bool focus) {
    for (int k = 0; k < PageCount(); ++k) {
        QWidget* page = pages_[static_cast<size_t>(k)];
        page->setEnabled(k == index);
        page->setVisible(k == index);
    }
    // Focus comes after the loop, because a hidden or disabled page could not take it.
    if (focus && index >= 0 && index < PageCount()) pages_[static_cast<size_t>(index)]->setFocus();
}

// Selection by code: unlike OnSelChange, it neither moves the focus nor tells the owner.
void CAttribBar::SelectPage(int index) {
    if (index < 0 || index >= PageCount() || index == currentPage_) return;
    currentPage_ = index;
    ShowPage(index, false);
    const QSignalBlocker silent(tabs_->Tabs());
    tabs_->SetCurSel(index);
}

void CAttribBar::OnSelChange() {
    const int selected = SelectedTab();
    if (selected < 0 || selected >= PageCount() || selected == currentPage_) return;
    // Stored before the owner is called, so that a SelectPage for this same index from its handler
    // returns at once.
    currentPage_ = selected;
    ShowPage(selected, true);
    if (owner_) owner_->OnPageChanged(selected);
}

}  // namespace attribbar
