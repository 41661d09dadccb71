/*
 * Shows a report list whose cells are text, numbers, colours, check marks or choices, each painted
 * and edited by the control itself. For each list row a record in rows_ holds the texts, values
 * and kinds of its cells, and records and items must stay in the same order. A left press looks up
 * the kind of the cell and toggles it, opens a popup list or opens a number editor. The cell being
 * edited is held in editRow_ and editColumn_, which closing code reads to store the result.
 * Changes by the operator are told to the owner through the message signal, after which rows may
 * be gone.
 */
#include "shell/widgets/CGridListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/GridPictures.h"
#include "shell/widgets/WidgetPainting.h"

namespace shell {

namespace {

const QColor kSelectedBackground(0, 128, 255);
const QColor kBackground(255, 255, 255);

// Every cell is painted by the control itself.
class GridCellDelegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent and so deletes it.
    explicit GridCellDelegate(CGridListCtrl& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        grid_.PaintCell(*painter, option.rect, index.row(), index.column(),
                        option.state.testFlag(QStyle::State_Selected));
    }

private:
    CGridListCtrl& grid_;
};

// The rectangle of a picture of that size centred in the rectangle.
QRect Centred(const QSize& picture, const QRect& rect) {
    // A picture larger than the rectangle sticks out on both sides, so PaintCell compares widths
    // before drawing.
    QRect placed(QPoint(0, 0), picture);
    placed.moveCenter(rect.center());
    return placed;
}

int CheckPicture(bool selected, int32_t value) {
    // Selection and value together choose one of four pictures; every value but zero counts as
    // checked.
    if (selected) return value ? 8074 : 147;
    return value ? 8003 : 8076;
}

int ArrowPicture(bool selected, int32_t value) {
    // The value matters just in a selected row.
    if (!selected) return 8008;
    return value == 0 ? 149 : 8004;
}

// Editors are closed from inside their own signals too (an owner may delete a row when told of
// a change): they go once control returns to the event loop.
void Dispose(QWidget* child, QObject* receiver) {
    // Disconnected before hiding, so that nothing the child signals while it goes reaches the
    // receiver.
    child->disconnect(receiver);
    child->hide();
    child->deleteLater();
}

// The check and choice cells are painted one pixel larger to the right and down.
QRect Grown(const QRect& rect) { return rect.adjusted(0, 0, 1, 1); }

}  // namespace

CGridListCtrl::CGridListCtrl(QWidget* parent) : ReportList(parent) { setItemDelegate(new GridCellDelegate(*this)); }

CGridListCtrl::~CGridListCtrl() = default;

bool CGridListCtrl::SetColumns(std::string_view format) { return AppendColumns(format); }

int CGridListCtrl::AddRow(int index, const std::string& text) {
    const int inserted = InsertItem(index, text);
    // No record is made for an item that was not inserted, which would shift the records against
    // the items.
    if (inserted < 0) return inserted;
    // The record goes where the item went, so records and items stay in the same order even for
    // a caller that inserts elsewhere than at the end.
    auto record = std::make_unique<RowRecord>();
    // A row gets as many cells as there are columns now. Columns added later have no cell in this
    // row, and CellRecord returns null for them.
    const size_t columns = static_cast<size_t>(GetColumnCount());
    record->texts.resize(columns);
    record->values.resize(columns);
    record->kinds.resize(columns);
    if (columns > 0) record->texts[0] = text;
    rows_.insert(rows_.begin() + inserted, std::move(record));
    return inserted;
}

// The one range check for cells: setters, getters and painting all go through it. Row or column
// -1, as an invalid model index gives, is refused too.
CGridListCtrl::RowRecord* CGridListCtrl::CellRecord(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return nullptr;
    RowRecord* record = rows_[static_cast<size_t>(row)].get();
    return column < static_cast<int>(record->kinds.size()) ? record : nullptr;
}

int CGridListCtrl::StoreText(int row, int column, const std::string& text, int32_t kind) {
    RowRecord* record = CellRecord(row, column);
    if (!record) return 0;
    record->texts[static_cast<size_t>(column)] = text;
    StoreCell(*record, row, column, record->values[static_cast<size_t>(column)], kind);
    // The text is held twice, in the record for painting and in the list item, so both are
    // written. The result is 1 if the item took it.
    return SetItemText(row, column, text) ? 1 : 0;
}

// The caller has checked row and column. The repainted area is one pixel larger because check and
// choice cells paint that far.
void CGridListCtrl::StoreCell(RowRecord& record, int row, int column, int32_t value, int32_t kind) {
    record.values[static_cast<size_t>(column)] = value;
    record.kinds[static_cast<size_t>(column)] = kind;
    viewport()->update(Grown(CellRect(row, column)));
}

int CGridListCtrl::SetCellText(int row, int column, const std::string& text) {
    return StoreText(row, column, text, kTextCell);
}

int CGridListCtrl::SetCellEditText(int row, int column, const std::string& text) {
    // Differs from SetCellText in the kind alone, which makes a press on the cell open the number
    // editor.
    return StoreText(row, column, text, kNumberCell);
}

int CGridListCtrl::SetCellColor(int row, int column, uint32_t color) {
    RowRecord* record = CellRecord(row, column);
    if (!record) return 0;
    // The colour's bits are kept in the signed value and cast back when painted; the cell's text
    // is left as it was.
    StoreCell(*record, row, column, static_cast<int32_t>(color), kColorCell);
    return 1;
}

int CGridListCtrl::SetCellCheck(int row, int column, int32_t value) {
    RowRecord* record = CellRecord(row, column);
    if (!record) return 0;
    StoreCell(*record, row, column, value, kCheckCell);
    return 1;
}

int CGridListCtrl::SetCellChoice(int row, int column, const std::vector<std::string>& choices,
                                 const std::string& shown) {
    RowRecord* record = CellRecord(row, column);
    if (!record) return 0;
    // The choices belong to the row, not the cell: a second choice cell in the same row replaces
    // the list of the first.
    record->choices = choices;
    record->texts[static_cast<size_t>(column)] = shown;
    StoreCell(*record, row, column, record->values[static_cast<size_t>(column)], kChoiceCell);
    return 1;
}

void CGridListCtrl::SetDblClickColumns(std::vector<int32_t> columns) { dblClickColumns_ = std::move(columns); }

bool CGridListCtrl::DeleteRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    // An editor left open would write its text into whatever row takes this one's place.
    DiscardEditors();
    // Record and item are removed at the same index, so the rows below still match their records.
    rows_.erase(rows_.begin() + row);
    return DeleteItem(row);
}

void CGridListCtrl::DeleteAllRows() {
    DiscardEditors();
    rows_.clear();
    DeleteAllItems();
}

std::string CGridListCtrl::GetCellText(int row, int column) const {
    const RowRecord* record = CellRecord(row, column);
    return record ? record->texts[static_cast<size_t>(column)] : std::string();
}

int32_t CGridListCtrl::GetCellKind(int row, int column) const {
    const RowRecord* record = CellRecord(row, column);
    // For a missing cell this gives -1, which mousePressEvent gets for a press outside the cells.
    return record ? record->kinds[static_cast<size_t>(column)] : -1;
}

int32_t CGridListCtrl::GetCellValue(int row, int column) const {
    const RowRecord* record = CellRecord(row, column);
    return record ? record->values[static_cast<size_t>(column)] : 0;
}

QRect CGridListCtrl::CellRect(int row, int column) const {
    if (!HasCell(row, column)) return {};
    // In viewport coordinates, so the result holds until the next scroll or column change.
    return visualRect(model()->index(row, column));
}

QRect CGridListCtrl::CheckPictureRect(int row, int column) const {
    // The size of one picture stands for both states, so the area that takes a click does not
    // change with the check mark.
    return Centred(GridPicture(8074).size(), Grown(CellRect(row, column)));
}

void CGridListCtrl::PaintCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const {
    const RowRecord* record = CellRecord(row, column);
    if (!record) return;
    const auto at = static_cast<size_t>(column);
    const QColor background = selected ? kSelectedBackground : kBackground;
    const QString text = QString::fromStdString(record->texts[at]);
    // The painter is shared with the view, so the changed pen is put back at the end.
    painter.save();
    painter.setPen(Qt::black);
    switch (record->kinds[at]) {
    case kColorCell:
        painter.fillRect(rect, FromColorRef(static_cast<uint32_t>(record->values[at])));
        break;
    case kTextCell:
    case kNumberCell:
        painter.fillRect(rect, background);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        break;
    case kCheckCell: {
        const QRect cell = Grown(rect);
        painter.fillRect(cell, background);
        const QImage& picture = GridPicture(CheckPicture(selected, record->values[at]));
        // A picture that does not fit with a pixel to spare is left out, so a narrow column shows
        // an empty cell: a cell 20 wide grows to 21 and takes pictures up to 20.
        if (picture.width() < cell.width()) painter.drawImage(Centred(picture.size(), cell), picture);
        break;
    }
    case kChoiceCell: {
        const QRect cell = Grown(rect);
        painter.fillRect(cell, background);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        const QImage& picture = GridPicture(ArrowPicture(selected, record->values[at]));
        if (picture.width() < cell.width()) {
            const int top = cell.top() + (cell.height() - picture.height()) / 2;
            // Flush with the right side: in a cell from 0 to 20, a picture 16 wide starts at 21 -
            // 16 = 5.
            painter.drawImage(cell.right() + 1 - picture.width(), top, picture);
        }
        break;
    }
    default:
        break;
    }
    painter.restore();
}

void CGridListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ReportList::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex hit = indexAt(point);
    ReportList::mousePressEvent(event);
    // Stores the open editor's number while editRow_ and editColumn_ still name its cell; they are
    // cleared afterwards.
    EndNumberEdit();
    editRow_ = editColumn_ = -1;
    // A press while the list is open just closes it, and does not act on the cell under the
    // pointer.
    if (choiceList_) {
        CloseChoiceList();
        return;
    }
    const int row = hit.row();
    const int column = hit.column();
    switch (GetCellKind(row, column)) {
    case kChoiceCell:
        // PickChoice reads these to find the cell, and OpenChoiceList does not set them itself.
        editRow_ = row;
        editColumn_ = column;
        OpenChoiceList(row, column);
        break;
    case kCheckCell:
        ToggleCheck(row, column, point);
        break;
    case kNumberCell:
        if (CellRect(row, column).contains(point)) OpenNumberEdit(row, column);
        break;
    default:
        break;
    }
}

void CGridListCtrl::ToggleCheck(int row, int column, const QPoint& point) {
    if (!CheckPictureRect(row, column).contains(point)) return;
    // The cell exists, since mousePressEvent has just read its kind.
    RowRecord& record = *CellRecord(row, column);
    const int32_t value = record.values[static_cast<size_t>(column)] ? 0 : 1;
    StoreCell(record, row, column, value, kCheckCell);
    // Sent last: the owner reads the new value already stored, and may delete the row, after which
    // the record reference is no longer valid.
    emit message(kCheckToggled, static_cast<quint32>(value), reportCheckColumn_ ? column : 0);
}

QRect CGridListCtrl::PlaceChoiceList(int row, int column, int choices, int width) const {
    const QRect cell = CellRect(row, column);
    const int h = RowHeight();
    // An empty list gives rowAt(0) as -1, taken as row 0.
    const int firstRow = std::max(rowAt(0), 0);
    // At least one row, even when the viewport is lower than a row.
    const int perPage = std::max(viewport()->height() / h, 1);
    const int rowsFromCellDown = firstRow + perPage - row;  // the cell's row included
    const int rowsAbove = row - firstRow;
    // One row more than there are choices, which leaves room for the frame.
    const int height = (choices + 1) * h;
    // The list is a window of its own, so it shows every choice wherever the cell stands: below
    // the cell unless the page has more room above it, and on the other side where the screen
    // would cut it.
    const QRect below(viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1)), QSize(width, height));
    const QRect above(viewport()->mapToGlobal(QPoint(cell.left(), cell.top() - height)), QSize(width, height));
    // With 10 rows on the page from row 0, a cell in row 8 and 4 choices, 2 rows remain from the
    // cell down and 8 lie above, so the list goes above.
    bool downward = rowsFromCellDown >= choices || rowsAbove <= rowsFromCellDown;
    const QScreen* shown = screen();
    if (!shown) return downward ? below : above;
    const QRect area = shown->availableGeometry();
    // The side changes just when the other side fits the screen there. The second test cannot undo
    // the first, since the first requires the upper place to fit and the second requires that it
    // does not.
    if (downward && below.bottom() > area.bottom() && above.top() >= area.top()) downward = false;
    if (!downward && above.top() < area.top() && below.bottom() <= area.bottom()) downward = true;
    QRect placed = downward ? below : above;
    // A list wider than the screen keeps its left end visible: width 2000 on an area from 0 to
    // 1919 puts the right edge at 1999 and the left at 0.
    if (placed.right() > area.right()) placed.moveRight(std::max(area.right(), area.left() + placed.width() - 1));
    return placed;
}

void CGridListCtrl::OpenChoiceList(int row, int column) {
    const RowRecord& record = *CellRecord(row, column);
    const std::string& shown = record.texts[static_cast<size_t>(column)];
    auto* list = new QListWidget(this);
    // As a popup it closes on a click outside, which eventFilter sees as a Hide event.
    list->setWindowFlag(Qt::Popup);
    SetControlNumber(list, kChoiceListNumber);
    list->setFont(font());
    list->setUniformItemSizes(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The style's frame and margins, as the list will be drawn.
    list->ensurePolished();
    // As wide as the cell, and wider where a name would not fit whole: the style lays a name out
    // in fractions of a pixel, with a margin on each side.
    const QFontMetricsF metrics(list->font());
    const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int itemWidth = 0;
    for (const std::string& choice : record.choices) {
        const QString name = QString::fromStdString(choice);
        list->addItem(name);
        // A name 50.3 wide takes 52 here; with a text margin of 3 on each side the item is 58
        // wide.
        const int nameWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(name))) + 1;
        itemWidth = std::max(itemWidth, nameWidth + 2 * textMargin);
    }
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(itemWidth, RowHeight()));
    // In a cell 80 wide, a 58 wide item with a frame of 1 needs 60, so the cell's 79 is used.
    const int width = std::max(CellRect(row, column).width() - 1, itemWidth + 2 * list->frameWidth());
    list->setGeometry(PlaceChoiceList(row, column, static_cast<int>(record.choices.size()), width));
    // It opens on the cell's choice; the arrows only move the highlight, a click or Enter picks.
    const auto current = std::find(record.choices.begin(), record.choices.end(), shown);
    // If two choices are equal, the first becomes current.
    if (current != record.choices.end()) list->setCurrentRow(static_cast<int>(current - record.choices.begin()));
    connect(list, &QListWidget::itemClicked, this, [this](const QListWidgetItem* item) { PickChoice(item); });
    list->installEventFilter(this);
    // Set before the list is shown, since eventFilter acts just on events of choiceList_.
    choiceList_ = list;
    list->show();
    list->setFocus();
}

bool CGridListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (!choiceList_ || watched != choiceList_) return ReportList::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
            DiscardEditors();
            setFocus();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PickChoice(choiceList_->currentItem());
            // The key ends here, because the list it was meant for has normally been closed by
            // now.
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::Hide) {
        // Closed by the window system, as a click outside it closes it: nothing is picked.
        CloseChoiceList();
    }
    return ReportList::eventFilter(watched, event);
}

void CGridListCtrl::PickChoice(const QListWidgetItem* item) {
    // Enter with no current item picks nothing and leaves the list open.
    if (!choiceList_ || !item) return;
    const std::string text = item->text().toStdString();
    // Unlike DiscardEditors, this keeps editRow_ and editColumn_, which are needed next to find
    // the cell.
    CloseChoiceList();
    RowRecord* record = CellRecord(editRow_, editColumn_);
    if (!record) return;
    record->texts[static_cast<size_t>(editColumn_)] = text;
    SetItemText(editRow_, editColumn_, text);
    viewport()->update(Grown(CellRect(editRow_, editColumn_)));
    // Sent after text and item are stored, and also when the choice picked is the one the cell
    // already had.
    emit message(kChoicePicked, static_cast<quint32>(editRow_), editColumn_);
}

void CGridListCtrl::CloseChoiceList() {
    QListWidget* list = choiceList_;
    if (!list) return;
    // Cleared, and the filter removed, before the list is hidden; otherwise its Hide event would
    // lead back into this method.
    choiceList_ = nullptr;
    list->removeEventFilter(this);
    Dispose(list, this);
}

void CGridListCtrl::OpenNumberEdit(int row, int column) {
    editRow_ = row;
    editColumn_ = column;
    // A child of the viewport, so the cell's rectangle can be used as its geometry unchanged.
    auto* edit = new QLineEdit(viewport());
    SetControlNumber(edit, kNumberEditNumber);
    edit->setFont(font());
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    // Digits or nothing: an empty text is allowed while typing, and no minus sign can be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setGeometry(CellRect(row, column));
    edit->setText(QString::fromStdString(GetCellText(row, column)));
    // Only the operator's changes are told: putting the cell's own text in is no change.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { NumberEdited(text); });
    numberEdit_ = edit;
    edit->show();
    edit->setFocus();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void CGridListCtrl::NumberEdited(const QString& text) {
    const int32_t number = ParseInt(text.toStdString());
    // Zero is held back here. The owner hears of it when EndNumberEdit turns it into 1. The record
    // also stays unchanged until then.
    if (number != 0) emit message(kNumberChanged, static_cast<quint32>(editRow_), number);
}

void CGridListCtrl::EndNumberEdit() {
    if (!numberEdit_) return;
    QLineEdit* edit = numberEdit_;
    // Cleared first, so a further call made while the editor goes returns at once.
    numberEdit_ = nullptr;
    // Widened to 64 bits because the absolute value of the lowest 32-bit number does not fit in
    // 32: -2147483648 becomes 2147483648 and is capped below to 2147483647.
    int64_t number = std::abs(int64_t{ParseInt(edit->text().toStdString())});
    const bool corrected = number == 0;
    // A number cell never ends an edit at zero: "0" is stored as "1", and the owner is told, as
    // the typed zero was not reported.
    if (corrected) number = 1;
    Dispose(edit, this);
    const std::string text = std::to_string(std::min<int64_t>(number, INT32_MAX));
    // If the cell no longer exists, the number is dropped.
    if (RowRecord* record = CellRecord(editRow_, editColumn_)) {
        record->texts[static_cast<size_t>(editColumn_)] = text;
        SetItemText(editRow_, editColumn_, text);
        viewport()->update(CellRect(editRow_, editColumn_));
    }
    if (corrected) emit message(kNumberChanged, static_cast<quint32>(editRow_), 1);
}

void CGridListCtrl::DiscardEditors() {
    CloseChoiceList();
    // The editor goes without EndNumberEdit, so its text is not written to the cell.
    if (numberEdit_) Dispose(numberEdit_, this);
    numberEdit_ = nullptr;
    editRow_ = editColumn_ = -1;
}

void CGridListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    CloseChoiceList();
    const QModelIndex hit = indexAt(event->position().toPoint());
    const bool listed =
        std::find(dblClickColumns_.begin(), dblClickColumns_.end(), hit.column()) != dblClickColumns_.end();
    // Double clicks outside the listed columns stop here, so the base class does not report them;
    // with no columns listed, none are reported.
    if (hit.isValid() && listed) ReportList::mouseDoubleClickEvent(event);
}

void CGridListCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && (choiceList_ || numberEdit_)) {
        DiscardEditors();
        setFocus();
        // Accepted so that Escape goes no further, for instance to a dialog that would close on
        // it.
        event->accept();
        return;
    }
    ReportList::keyPressEvent(event);
}

void CGridListCtrl::scrollContentsBy(int dx, int dy) {
    // The list stands at a screen position worked out when it opened and would not follow its
    // cell.
    CloseChoiceList();
    // The number is stored before the rows move, while the editor still stands on its cell.
    EndNumberEdit();
    ReportList::scrollContentsBy(dx, dy);
    // The whole viewport is repainted, not just the strip that scrolling uncovers.
    viewport()->update();
}

}  // namespace shell
