/*
 * Implements the editors opened over a row: an edit box that reports commit or cancel, and
 * drop-downs that report a pick or their own closing. Each is taken down by its Close, which sets
 * a flag, hides the widget and leaves deletion to the event loop, because Close can run inside one
 * of the widget's own handlers.
 */
#include "extensions/attribbar/AttribListEditors.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "extensions/attribbar/RowGlyphs.h"
#include "shell/localisation/ControlNumbers.h"

namespace attribbar {

CAttribEdit::CAttribEdit(QWidget* parent) : QLineEdit(parent) {
    shell::SetControlNumber(this, kControlNumber);
    setFrame(false);
}

void CAttribEdit::Close() {
    // Set before hide(), because hiding a focused box raises focusOutEvent, which would otherwise
    // commit.
    closing_ = true;
    hide();
    deleteLater();
}

void CAttribEdit::keyReleaseEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys count on release, and the base class does not see a release that ended the edit.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !closing_ && onEndEdit) {
        onEndEdit(key != Qt::Key_Escape);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CAttribEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!closing_ && onEndEdit) onEndEdit(true);
}

DropListBase::DropListBase(QWidget* parent, int controlNumber) : QListWidget(parent) {
    shell::SetControlNumber(this, controlNumber);
    // Without mouse tracking, moves would arrive only while a button is held, and neither the
    // selection nor the timer would follow the cursor.
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    timer_.setInterval(kTickMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    QObject::connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (onPicked && !closed_) onPicked(row(item));
    });
}

void DropListBase::Close() {
    if (closed_) return;
    closed_ = true;
    timer_.stop();
    hide();
    deleteLater();
}

void DropListBase::Tick() {
    if (closed_ || rect().contains(mapFromGlobal(QCursor::pos()))) return;
    // Closing first means that onClosed already finds Closed() true.
    Close();
    if (onClosed) onClosed();
}

void DropListBase::mouseMoveEvent(QMouseEvent* event) {
    // The timer waits for the first move, so a drop-down opened away from the cursor is not closed
    // before the mouse reaches it.
    if (!timer_.isActive() && !closed_) timer_.start();
    if (QListWidgetItem* under = itemAt(event->position().toPoint())) setCurrentItem(under);
    QListWidget::mouseMoveEvent(event);
}

namespace {

// Fills each entry of the colour drop-down with its colour.
class ColourEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the colour is painted, so the selected entry shows no highlight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->fillRect(option.rect, FromColorRef(index.data(Qt::UserRole).toUInt()));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }
};

}  // namespace

CColorDropList::CColorDropList(QWidget* parent) : DropListBase(parent, kControlNumber) {
    setItemDelegate(new ColourEntryDelegate(this));
}

void CColorDropList::AddColour(uint32_t colour) {
    auto* item = new QListWidgetItem(this);
    item->setData(Qt::UserRole, colour);
}

// Returns 0 for a row without an entry, the same value as black.
uint32_t CColorDropList::ColourAt(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(Qt::UserRole).toUInt() : 0;
}

}  // namespace attribbar
