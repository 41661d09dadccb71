/*
 * Shows typed rows of equal height and turns mouse input into changes of their values. The
 * vertical scroll bar counts rows, not pixels, and painting and hit testing derive the same
 * rectangles from its value and the divider. A press first commits an open edit, then moves the
 * selection and closes drop-downs of other rows, and only then acts by the row's kind; the new
 * state is stored in the row before the owner hears of it. The selection, the edit row, the
 * pressed button and the drop-down rows are plain indices into one vector, so removing rows has to
 * correct them.
 */
#include "extensions/attribbar/CAttribList.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "extensions/attribbar/CMultiTextDlg.h"
#include "extensions/attribbar/RowGlyphs.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"

namespace attribbar {

namespace {

QColor GridColour(const QPalette& palette) { return palette.color(QPalette::Disabled, QPalette::WindowText); }

// Fills only the fields the kinds share; flag, colour and choices keep the item's defaults until
// the Add method that needs them sets them.
std::unique_ptr<CAttribItem> MakeItem(AttribItemKind kind, const QString& code, const QString& title,
                                      const QString& value = {}) {
    auto item = std::make_unique<CAttribItem>();
    item->kind = kind;
    item->code = code;
    item->title = title;
    item->value = value;
    return item;
}

}  // namespace

CAttribList::CAttribList(AttribListOwner& owner, QWidget* parent) : QAbstractScrollArea(parent), owner_(owner) {
    shell::SetControlNumber(this, kControlNumber);
    // With the bar permanently shown, the viewport keeps its width when rows come and go, and the
    // value cells keep theirs.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt delivers moves only while a button is down, and mouseMoveEvent could
    // not arm the divider before the press.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
}

CAttribList::~CAttribList() = default;

// ---- Rows ------------------------------------------------------------------------------------

int CAttribList::Append(std::unique_ptr<CAttribItem> item) {
    // The index answered holds only until a row before it is deleted; the code is the lasting way
    // to name a row.
    rows_.push_back(std::move(item));
    UpdateScrollRange();
    viewport()->update();
    return Count() - 1;
}

int CAttribList::AddTitle(const QString& title) { return Append(MakeItem(ItemTitle, {}, title)); }

int CAttribList::AddStringValue(const QString& code, const QString& title, const QString& value) {
    return Append(MakeItem(ItemString, code, title, value));
}

int CAttribList::AddCheck(const QString& code, const QString& title, int32_t checked) {
    auto item = MakeItem(ItemCheck, code, title);
    item->flag = checked;
    return Append(std::move(item));
}

int CAttribList::AddList(const QString& code, const QString& title, const QStringList& choices, const QString& value) {
    // A value that is not among the choices is kept and drawn as it is; only an empty one is
    // replaced.
    auto item = MakeItem(ItemList, code, title, value.isEmpty() && !choices.isEmpty() ? choices.front() : value);
    item->choices = choices;
    return Append(std::move(item));
}

int CAttribList::AddColor(const QString& code, uint32_t colour, int32_t checked) {
    auto item = MakeItem(ItemColor, code, {});
    item->colour = colour;
    item->flag = checked;
    return Append(std::move(item));
}

int CAttribList::AddColorList(const QString& code, const QString& title, const std::vector<uint32_t>& colours,
                              uint32_t current) {
    auto item = MakeItem(colours.empty() ? ItemColorSwatch : ItemColorList, code, title);
    item->colours = colours;
    item->colour = current;
    return Append(std::move(item));
}

int CAttribList::AddButton(const QString& code, const QString& title, const QString& value) {
    return Append(MakeItem(ItemButton, code, title, value));
}

int CAttribList::AddMultiString(const QString& code, const QString& title, const QString& value) {
    return Append(MakeItem(ItemMultiString, code, title, value));
}

// Titles are stored with an empty code, so a search for an empty code can find a title row.
int CAttribList::FindItem(const QString& code) const {
    for (int row = 0; row < Count(); ++row)
        if (Item(row).code == code) return row;
    return -1;
}

void CAttribList::DeleteAttribValue(const QString& code) {
    const int row = FindItem(code);
    if (row < 0) return;
    rows_.erase(rows_.begin() + row);
    // Indices behind the row move up by one; an index of the row itself is gone.
    const auto shift = [row](int& index) { index = index == row ? -1 : index > row ? index - 1 : index; };
    // Deleting row 2, for example, turns an index of 2 into -1 and 5 into 4, while 1 and -1 stay
    // as they are.
    for (int* index : {&selected_, &editRow_, &choice_.row, &colour_.row, &pressedButton_}) shift(*index);
    UpdateScrollRange();
    viewport()->update();
}

// The drop-downs are closed while the rows still exist, because closing one clears the open mark
// in its row.
void CAttribList::DeleteAllAttrib() {
    DestroyEditBox();
    CloseDropDown(choice_);
    CloseDropDown(colour_);
    rows_.clear();
    selected_ = editRow_ = pressedButton_ = -1;
    UpdateScrollRange();
    viewport()->update();
}

QString CAttribList::GetAttribValue(const QString& code) const {
    const int row = FindItem(code);
    return row < 0 ? QString() : Item(row).value;
}

void CAttribList::SetAttribValue(const QString& code, const QString& value) {
    const int row = FindItem(code);
    if (row < 0) return;
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    switch (item.kind) {
    case ItemString:
    case ItemMultiString:
    case ItemButton:
    case ItemList:
        item.value = value;
        // editRow_ is set by a commit, just before its report. An owner that answers the report
        // with a corrected value therefore reaches the box still open on that row, and the box
        // shows the correction.
        if (item.kind != ItemList && editBox_ && editRow_ == row) {
            editBox_->setText(value);
            editBox_->selectAll();
            editBox_->setFocus();
        }
        break;
    case ItemCheck:
    case ItemColor:
        // Text that is no number gives 0, which clears the box.
        item.flag = value.toInt();
        break;
    case ItemColorList:
    case ItemColorSwatch:
        // Read as a signed decimal, the form in which Picked reports colours: "-1" becomes
        // 0xFFFFFFFF.
        item.colour = static_cast<uint32_t>(value.toInt());
        break;
    case ItemTitle:
        break;
    }
    if (row == editRow_) Select(row);
    RepaintRow(row);
}

void CAttribList::SetActiveAttrib(const QString& code) {
    const int row = FindItem(code);
    if (row >= 0) Select(row);
}

// A row of -1 clears the selection; RepaintRow ignores indices outside the list, so neither the
// old nor the new one needs a check here.
void CAttribList::Select(int row) {
    const int old = selected_;
    selected_ = row;
    RepaintRow(old);
    RepaintRow(row);
}

void CAttribList::Report(const QString& code, const QString& value) { owner_.FireDataChange(0, code, value); }

// ---- Geometry --------------------------------------------------------------------------------

QRect CAttribList::RowRect(int row) const {
    // With the bar at 3, row 5 starts two row heights down; rows scrolled off the top get a
    // negative position.
    const int top = (row - verticalScrollBar()->value()) * kRowHeight;
    return QRect(0, top, viewport()->width(), kRowHeight);
}

int CAttribList::RowAt(const QPoint& point) const {
    // Integer division rounds towards zero, so without this test a point just above the viewport
    // would count as the first visible row.
    if (point.y() < 0) return -1;
    const int row = verticalScrollBar()->value() + point.y() / kRowHeight;
    return row < Count() ? row : -1;
}

// The box starts at the middle of the value cell: with the divider at 100 and a row 200 wide, its
// left edge is at 150. Drawing and PressRow both use this rectangle, so the box reacts exactly
// where it is seen.
QRect CAttribList::CheckBoxRect(const QRect& row) const {
    const int left = divider_ + (row.right() + 1 - divider_) / 2;
    return QRect(left, row.top() + (row.height() - kCheckBoxSide) / 2, kCheckBoxSide, kCheckBoxSide);
}

QRect CAttribList::EllipsisRect(const QRect& row) const {
    return QRect(row.right() + 1 - kEllipsisSide, row.top() + (row.height() - kEllipsisSide) / 2, kEllipsisSide,
                 kEllipsisSide);
}

// Splits a row into its cells for drawing and for the press on a button. The right edge is kept
// exclusive, and span turns it back into QRect's inclusive form, hence the to - 1. RowRect starts
// at x 0, so divider_ and left + divider_ are the same place. A title takes the whole row and has
// an empty value cell.
CAttribList::Cells CAttribList::CellsOf(const CAttribItem& item, const QRect& row) const {
    const int left = row.left(), right = row.right() + 1;
    if (item.kind == ItemTitle) return {row, {}};
    Cells cells{QRect(QPoint(left + 3, row.top()), QPoint(divider_ - 1, row.bottom())), {}};
    const auto span = [&](int from, int to) { return QRect(QPoint(from, row.top()), QPoint(to - 1, row.bottom())); };
    switch (item.kind) {
    case ItemString:
    case ItemButton:
    case ItemColorSwatch:
        cells.value = span(left + divider_, right);
        break;
    case ItemCheck:
    case ItemColor:
        cells.value = CheckBoxRect(row);
        break;
    case ItemList:
        cells.value = span(divider_ + 3, right - (kArrowSide + 3));
        break;
    case ItemColorList:
        cells.value = span(divider_, right - kArrowSide);
        break;
    case ItemMultiString:
        cells.value = span(divider_, right - kEllipsisSide);
        break;
    case ItemTitle:
        break;
    }
    return cells;
}

// Has to run whenever the number of rows or the viewport's height changes. With 25 rows and room
// for 10 whole ones the range is 0 to 15. A narrower range can move the bar, and that comes back
// through scrollContentsBy, which drops an open edit.
void CAttribList::UpdateScrollRange() {
    const int shown = std::max(1, viewport()->height() / kRowHeight);
    verticalScrollBar()->setRange(0, std::max(0, Count() - shown));
    verticalScrollBar()->setPageStep(shown);
}

// ---- Drawing ---------------------------------------------------------------------------------

void CAttribList::RepaintRow(int row) {
    if (row >= 0 && row < Count()) viewport()->update(RowRect(row));
}

void CAttribList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int first = verticalScrollBar()->value();
    // The extra row covers the one cut off at the bottom edge.
    const int last = std::min(Count(), first + viewport()->height() / kRowHeight + 1);
    for (int row = first; row < last; ++row) DrawRow(painter, row);
}

void CAttribList::DrawRow(QPainter& painter, int row) {
    if (row >= Count()) return;
    const QRect r = RowRect(row);
    // 0 means not placed yet: the width is known only once the list is laid out, so the first row
    // drawn puts the divider in the middle. This must come before CellsOf, which measures from it.
    if (divider_ == 0) divider_ = r.width() / 2;
    const CAttribItem& item = Item(row);
    const bool selected = row == selected_;
    const Cells cells = CellsOf(item, r);
    const QPalette& colours = palette();
    const bool marked = selected || item.kind == ItemTitle;

    // Starts at 0 rather than at the name cell, so that the margin of 3 pixels left of the text is
    // filled too.
    painter.fillRect(QRect(QPoint(0, r.top()), QPoint(cells.name.right(), r.bottom())),
                     marked ? colours.highlight() : colours.base());
    // The row's colour takes the place of a title, and it also covers the selection's highlight;
    // only the check box glyph then shows that the row is selected.
    if (item.kind == ItemColor) {
        painter.fillRect(QRect(QPoint(0, r.top()), QPoint(divider_ - 1, r.bottom())), FromColorRef(item.colour));
    } else {
        painter.setPen(marked ? colours.color(QPalette::HighlightedText) : colours.color(QPalette::Text));
        const int align = Qt::AlignVCenter | (item.kind == ItemTitle ? Qt::AlignHCenter : Qt::AlignLeft);
        const QRect titleRect = item.kind == ItemTitle ? r : cells.name;
        painter.drawText(titleRect, align | Qt::TextSingleLine, item.title);
    }

    const auto drawGlyph = [&](int number, const QRect& place) {
        painter.drawPixmap(place.topLeft(), RowGlyph(number));
    };
    const QRect arrow(r.right() + 1 - kArrowSide, r.top() + (r.height() - kArrowSide) / 2, kArrowSide, kArrowSide);
    painter.setPen(colours.color(QPalette::Text));
    const QRect textCell = cells.value.adjusted(3, 0, 0, 0);
    switch (item.kind) {
    case ItemString:
        painter.drawText(textCell, Qt::AlignVCenter | Qt::TextSingleLine, item.value);
        break;
    case ItemCheck:
    case ItemColor:
        drawGlyph(
            selected ? (item.flag ? kCheckedBoxSelected : kClearBoxSelected) : (item.flag ? kCheckedBox : kClearBox),
            cells.value);
        break;
    case ItemList:
    case ItemColorList:
        if (item.kind == ItemList)
            painter.drawText(cells.value, Qt::AlignVCenter | Qt::TextSingleLine, item.value);
        else
            painter.fillRect(cells.value, FromColorRef(item.colour));
        // The flag's meaning depends on the kind: ticked for checks and colours, open drop-down
        // for the two list kinds, held down for buttons.
        drawGlyph(!selected ? kArrow : item.flag ? kArrowOpen : kArrowSelected, arrow);
        break;
    case ItemButton: {
        painter.fillRect(cells.value, colours.button());
        QRect text = cells.value;
        // A held button gets a line along its top and left edges and its text moves one pixel
        // right and down, which makes it look sunken.
        if (item.flag) {
            painter.setPen(GridColour(colours));
            painter.drawLine(cells.value.left() + 1, cells.value.top() + 1, cells.value.right(), cells.value.top() + 1);
            painter.drawLine(cells.value.left() + 1, cells.value.top() + 1, cells.value.left() + 1,
                             cells.value.bottom());
            text.translate(1, 1);
        }
        painter.setPen(colours.color(QPalette::ButtonText));
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, item.value);
        break;
    }
    case ItemColorSwatch:
        painter.fillRect(cells.value, FromColorRef(item.colour));
        break;
    case ItemMultiString:
        painter.drawText(textCell, Qt::AlignVCenter | Qt::TextSingleLine, item.value);
        drawGlyph(kEllipsis, EllipsisRect(r));
        break;
    case ItemTitle:
        break;
    }

    // The grid comes last, since the fills above would cover it.
    painter.setPen(GridColour(colours));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen is one pixel wider and higher than its rectangle, so
    // it is shrunk to stay inside the row.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (item.kind != ItemTitle) painter.drawLine(r.left() + divider_, r.top(), r.left() + divider_, r.bottom());
}

// ---- Mouse -----------------------------------------------------------------------------------

void CAttribList::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // While the drag lasts this branch is taken before the distance is looked at, so a fast move
    // that outruns the divider does not lose it.
    if ((event->buttons() & Qt::LeftButton) && dividerArmed_) {
        // An editor is placed by the divider's position when it opens and would not follow the
        // drag.
        EndEdit(false);
        viewport()->setCursor(Qt::SizeHorCursor);
        divider_ = x;
        viewport()->update();
    } else if (std::abs(x - divider_) < kDividerReach) {
        viewport()->setCursor(Qt::SizeHorCursor);
        // With the divider at 100, positions 98 to 102 arm it; 97 and 103 do not.
        dividerArmed_ = true;
    } else {
        viewport()->unsetCursor();
        dividerArmed_ = false;
    }
}

void CAttribList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press on the divider only prepares a drag: the selection stays and no row acts on it.
    if (dividerArmed_) {
        viewport()->setCursor(Qt::SizeHorCursor);
        return;
    }
    // The press takes the keyboard focus from an open edit box, which commits for its own row.
    if (editBox_) EndEdit(true);
    setFocus();
    const QPoint at = event->position().toPoint();
    // Looked up after the commit, because the owner could have added or removed rows during its
    // report.
    const int row = RowAt(at);
    if (row < 0) return;
    // EndEdit stores the text in the selected row, so the selection may move only after it. A
    // commit leaves the box standing, which is why it is destroyed separately below.
    Select(row);
    DestroyEditBox();
    for (OpenDropDown* open : {&choice_, &colour_})
        if (open->row != row) CloseDropDown(*open);
    // A drop-down of the pressed row itself has been left open by the loop, so that ToggleDropDown
    // can close it; closed earlier, it would be opened again at once.
    PressRow(row, at);
}

void CAttribList::PressRow(int row, const QPoint& at) {
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    const QRect r = RowRect(row);
    switch (item.kind) {
    case ItemString:
    case ItemMultiString:
        // Kept for BeginEdit: a press on the name selects the whole text, a press on the value
        // puts the cursor at its end.
        clickedInName_ = at.x() < divider_;
        // A dialog that was cancelled or changed nothing answers false, and the press goes on to
        // edit the text in place.
        if (item.kind == ItemMultiString && !clickedInName_ && EllipsisRect(r).contains(at) && OpenTextDialog(row))
            return;
        if (r.contains(at)) BeginEdit();
        break;
    case ItemCheck:
    case ItemColor:
        if (CheckBoxRect(r).contains(at)) {
            item.flag = item.flag ? 0 : 1;
            RepaintRow(row);
            Report(item.code, item.flag ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (item.kind == ItemColor && r.contains(at)) {
            // A press beside the check box leaves the flag alone; "-1" lets the owner tell it from
            // a toggle, which reports "0" or "1".
            Report(item.code, QStringLiteral("-1"));
        }
        break;
    case ItemList:
        ToggleDropDown(choice_, row, at);
        break;
    case ItemColorList:
        ToggleDropDown(colour_, row, at);
        break;
    case ItemButton:
        if (CellsOf(item, r).value.contains(at)) {
            // The press only shows the button held down; its report waits for the release.
            item.flag = 1;
            pressedButton_ = row;
            RepaintRow(row);
        }
        break;
    case ItemTitle:
    case ItemColorSwatch:
        break;
    }
}

void CAttribList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only a release that ends a press on the button's face reports: a stray release over the list
    // while a button row is selected must not run the button's action again.
    const int row = pressedButton_;
    pressedButton_ = -1;
    // Rows may have been deleted or the selection moved since the press, so the index is checked
    // again before it is used.
    if (row < 0 || row != selected_ || row >= Count() || Item(row).kind != ItemButton) return;
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    // Raised before the report, so the row need not be touched once the owner has had control.
    item.flag = 0;
    RepaintRow(row);
    Report(item.code, item.value);
}

void CAttribList::resizeEvent(QResizeEvent* event) {
    // The edit box keeps the geometry it was opened with, so it is dropped with its uncommitted
    // text rather than left in the wrong place.
    EndEdit(false);
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// Nothing is shifted here: rows take their place from the bar's value when painted, so a full
// repaint is enough. An edit box would stay where it is while its row moved away, so it is ended
// first.
void CAttribList::scrollContentsBy(int, int) {
    EndEdit(false);
    viewport()->update();
}

void CAttribList::hideEvent(QHideEvent* event) {
    // Without a selection, a commit arriving later from a box still open is discarded by EndEdit,
    // and a pending button release reports nothing.
    Select(-1);
    QAbstractScrollArea::hideEvent(event);
}

// ---- In-place editing ------------------------------------------------------------------------

void CAttribList::BeginEdit() {
    // An earlier box must already be destroyed, as mousePressEvent does, because editBox_ is
    // simply overwritten below.
    if (selected_ < 0) return;
    const CAttribItem& item = Item(selected_);
    const QRect r = RowRect(selected_);
    const QFontMetrics metrics(font());
    // The sample word gives an empty value a usable text height.
    const int textHeight = metrics.boundingRect(item.value.isEmpty() ? QStringLiteral("TEXT") : item.value).height();
    // Leaves the ellipsis of a multi-line row uncovered, so it can still be pressed.
    const int right = r.right() + 1 - (item.kind == ItemMultiString ? kEllipsisSide : 0);
    const int top = r.top() + 2 + (kRowHeight - textHeight) / 2;
    auto* box = new CAttribEdit(viewport());
    box->setGeometry(QRect(QPoint(divider_ + 3, top), QPoint(right - 1, r.bottom())));
    box->setFont(font());
    box->setText(item.value);
    if (clickedInName_)
        box->selectAll();
    else
        box->setCursorPosition(static_cast<int>(item.value.size()));
    box->onEndEdit = [this](bool commit) { EndEdit(commit); };
    box->show();
    box->setFocus();
    editBox_ = box;
}

void CAttribList::DestroyEditBox() {
    if (!editBox_) return;
    editBox_->Close();
    editBox_ = nullptr;
}

// Cancelling discards the text and the box. Committing stores and reports the text but keeps the
// box open with everything selected; the caller closes it if editing is over. Either way an open
// choice drop-down is closed, even when there is no edit box.
void CAttribList::EndEdit(bool commit) {
    CloseDropDown(choice_);
    if (!commit) {
        DestroyEditBox();
        editRow_ = -1;
        return;
    }
    if (!editBox_) return;
    const QString text = editBox_->text();
    editBox_->selectAll();
    if (selected_ < 0) {
        editRow_ = -1;
        DestroyEditBox();
        return;
    }
    editRow_ = selected_;
    CAttribItem& item = *rows_[static_cast<size_t>(selected_)];
    // An unchanged text is not reported, so two commits in a row tell the owner once.
    if (text == item.value) return;
    item.value = text;
    RepaintRow(selected_);
    Report(item.code, text);
}

bool CAttribList::OpenTextDialog(int row) {
    CMultiTextDlg dialog(this);
    dialog.text = Item(row).value;
    if (!dialog.Create() || ui::RunModal(dialog) != IDOK) return false;
    // The modal loop handles other events, so the row may be gone by now. The item is fetched
    // afresh for the same reason instead of being held across the dialog.
    if (row >= Count() || dialog.text == Item(row).value) return false;
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    item.value = dialog.text;
    RepaintRow(row);
    Report(item.code, item.value);
    return true;
}

// ---- Drop-downs ------------------------------------------------------------------------------

QRect CAttribList::DropDownRect(int row, int left, int entries, bool capped) const {
    const QRect r = RowRect(row);
    // Entries are as high as rows. Choices needing 240 pixels under a parent 200 high get a list
    // of 100.
    int height = kRowHeight * entries;
    // The choices may not be higher than the tab control holding the page: half of it then.
    if (capped && parentWidget() && parentWidget()->height() < height) height = parentWidget()->height() / 2;
    return QRect(left, r.bottom() + 1, r.right() + 1 - left, height);
}

void CAttribList::ToggleDropDown(OpenDropDown& open, int row, const QPoint& at) {
    if (open.list) {
        CloseDropDown(open);
        return;
    }
    const QRect r = RowRect(row);
    // The name cell does not open the list; a press there only selects the row.
    if (!QRect(QPoint(divider_, r.top()), r.bottomRight()).contains(at)) return;
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    DropListBase* drop = nullptr;
    if (item.kind == ItemList) {
        auto* choices = new CAttribDropList(viewport());
        choices->setGeometry(DropDownRect(row, divider_, static_cast<int>(item.choices.size()), true));
        choices->setFont(font());
        choices->addItems(item.choices);
        // The current entry is the last one equal to the value without regard to case.
        int current = -1;
        for (int k = 0; k < item.choices.size(); ++k)
            if (item.choices[k].compare(item.value, Qt::CaseInsensitive) == 0) current = k;
        // A value that matches no choice leaves the list without a current entry.
        if (current >= 0) choices->setCurrentRow(current);
        drop = choices;
    } else {
        auto* colours = new CColorDropList(viewport());
        colours->setGeometry(DropDownRect(row, divider_, static_cast<int>(item.colours.size()) + 1, false));
        for (const uint32_t colour : item.colours) colours->AddColour(colour);
        drop = colours;
    }
    open.list = drop;
    open.row = row;
    item.flag = 1;
    // The callbacks hold a reference to open, so it has to be one of the members choice_ and
    // colour_, never a local.
    drop->onPicked = [this, &open](int entry) { Picked(open, entry); };
    drop->onClosed = [this, &open] { ForgetDropDown(open); };
    drop->show();
    RepaintRow(row);
}

void CAttribList::CloseDropDown(OpenDropDown& open) {
    if (!open.list) return;
    open.list->Close();
    ForgetDropDown(open);
}

// May run twice for one closing, from the list's own notice and from CloseDropDown. The second run
// finds row -1 and changes nothing.
void CAttribList::ForgetDropDown(OpenDropDown& open) {
    open.list = nullptr;
    if (open.row >= 0 && open.row < Count()) rows_[static_cast<size_t>(open.row)]->flag = 0;
    RepaintRow(open.row);
    open.row = -1;
}

void CAttribList::Picked(OpenDropDown& open, int entry) {
    if (!open.list || entry < 0) return;
    const auto* colours = dynamic_cast<const CColorDropList*>(open.list.data());
    const QString text = colours ? QString() : open.list->item(entry)->text();
    const uint32_t colour = colours ? colours->ColourAt(entry) : 0;
    const int row = open.row;
    // Closing resets open.row and gives up the list, so everything needed was copied above. From
    // here on colours only tells the kind and must not be dereferenced.
    CloseDropDown(open);
    // The row is -1 if it was deleted while its drop-down was open.
    if (row < 0 || row >= Count()) return;
    CAttribItem& item = *rows_[static_cast<size_t>(row)];
    if (colours) {
        if (colour == item.colour) return;
        // No repaint is asked for: closing the drop-down has already scheduled one, and it is
        // painted later, with the new colour.
        item.colour = colour;
        // 0xFF0000 is reported as "16711680"; a colour with the top bit set comes out negative.
        Report(item.code, QString::asprintf("%d", static_cast<int>(colour)));
        return;
    }
    if (text == item.value) return;
    item.value = text;
    Report(item.code, text);
}

}  // namespace attribbar
