/*
 * Puts a tab bar across the top of a plain widget and passes the list-like calls on to it. The bar
 * is in no layout, so inserting a tab and resizing the control each set its geometry.
 */
#include "shell/widgets/TabControl.h"

#include <QTabBar>

namespace shell {

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)) {
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
}

int TabControl::InsertItem(int index, const std::string& caption) {
    const int inserted = tabs_->insertTab(index, QString::fromStdString(caption));
    // The bar's preferred height can change with its tabs, so it is fitted again after each
    // insertion.
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    return inserted;
}

void TabControl::DeleteAllItems() {
    while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
}

int TabControl::GetItemCount() const { return tabs_->count(); }

int TabControl::GetCurSel() const { return tabs_->currentIndex(); }

void TabControl::SetCurSel(int index) { tabs_->setCurrentIndex(index); }

QRect TabControl::GetItemRect(int index) const {
    if (index < 0 || index >= tabs_->count()) return {};
    // tabRect counts from the bar's corner; adding the bar's position gives the control's
    // coordinates.
    return tabs_->tabRect(index).translated(tabs_->pos());
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
}

}  // namespace shell
