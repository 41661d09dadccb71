/*
 * Keeps records_ parallel to the table rows, so that records_[row] holds the value, texts and
 * colours of that row, and every insertion, deletion or sort must change both. A header click runs
 * through OnColumnClick and SortByColumn, which gets an order from SortedOrder, applies it with
 * ReorderRows and then emits the message. sortColumn_ and sortAscending_ remember the last order;
 * a new row or text resets them through MarkUnsorted.
 */
#include "shell/widgets/CSortListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <set>

#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/SortOrder.h"
#include "shell/widgets/WidgetPainting.h"

namespace shell {

CSortListCtrl::CSortListCtrl(QWidget* parent) : ReportList(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
}

CSortListCtrl::~CSortListCtrl() = default;

bool CSortListCtrl::Create(QWidget* parent, int controlNumber, const QRect* rect, uint32_t /*style*/) {
    // The parent comes first because the geometry is relative to it, and setParent hides the
    // widget, so show() has to follow. Without rectangle and parent the list gets 200 by 100.
    setParent(parent);
    SetControlNumber(this, controlNumber);
    setGeometry(rect ? *rect : (parent ? parent->rect() : QRect(0, 0, 200, 100)));
    show();
    return true;
}

bool CSortListCtrl::SetColumns(std::string_view format) {
    DeleteAllItems();
    records_.clear();
    setColumnCount(0);
    return AppendColumns(format);
}

void CSortListCtrl::MarkUnsorted() {
    // No column equals -1, so the next sort is not skipped as already done, and a click on any
    // header starts ascending.
    sortColumn_ = -1;
    sortAscending_ = 1;
}

// Reads the texts back from the table, so the row must be inserted before its record is made. The
// colours are the palette's at this moment.
std::unique_ptr<CSortListCtrl::ItemRecord> CSortListCtrl::MakeRecord(int row) const {
    auto record = std::make_unique<ItemRecord>();
    const QPalette colors = palette();
    for (int column = 0; column < GetColumnCount(); ++column) {
        record->texts.push_back(GetItemText(row, column));
        record->textColors.push_back(ToColorRef(colors.color(QPalette::Text)));
        record->backColors.push_back(ToColorRef(colors.color(QPalette::Base)));
    }
    return record;
}

void CSortListCtrl::PaintRecordColors(int row) {
    const ItemRecord& record = *records_[static_cast<size_t>(row)];
    for (size_t column = 0; column < record.texts.size(); ++column) {
        // A position without an item has nothing to colour and is passed over.
        if (QTableWidgetItem* cell = item(row, static_cast<int>(column))) {
            cell->setForeground(FromColorRef(record.textColors[column]));
            cell->setBackground(FromColorRef(record.backColors[column]));
        }
    }
}

int CSortListCtrl::InsertRow(int index, const std::string& text) {
    MarkUnsorted();
    const int inserted = InsertItem(index, text);
    if (inserted < 0) return inserted;
    // Uses the index InsertItem returned, not the one asked for, so the record lands beside its
    // row.
    records_.insert(records_.begin() + inserted, MakeRecord(inserted));
    PaintRecordColors(inserted);
    return inserted;
}

int CSortListCtrl::SetCellText(int row, int column, const std::string& text) {
    MarkUnsorted();
    if (!SetItemText(row, column, text)) return 0;
    if (static_cast<size_t>(row) < records_.size()) {
        ItemRecord& record = *records_[static_cast<size_t>(row)];
        if (static_cast<size_t>(column) < record.texts.size()) record.texts[static_cast<size_t>(column)] = text;
    }
    return 1;
}

bool CSortListCtrl::DeleteRow(int row) {
    // The sort marks stay, since removing a row leaves the others in order.
    if (!DeleteItem(row)) return false;
    if (static_cast<size_t>(row) < records_.size()) records_.erase(records_.begin() + row);
    return true;
}

int CSortListCtrl::CountItems(int /*all*/) const { return GetItemCount(); }

void CSortListCtrl::SetItemValue(int row, int32_t value) {
    if (row >= 0 && row < static_cast<int>(records_.size())) records_[static_cast<size_t>(row)]->value = value;
}

int32_t CSortListCtrl::GetItemValue(int row) const {
    if (row < 0 || row >= static_cast<int>(records_.size())) return 0;
    return records_[static_cast<size_t>(row)]->value;
}

int CSortListCtrl::EnableHeaderButtons(bool enable) {
    horizontalHeader()->setSectionsClickable(enable);
    horizontalHeader()->viewport()->update();
    // With the order forgotten, the first click after the buttons are on again sorts ascending,
    // even on the column sorted last.
    if (!enable) MarkUnsorted();
    return 1;
}

int CSortListCtrl::InsertColumn(int index, const std::string& name, int format, int width, int /*subItem*/) {
    const int inserted = ReportList::InsertColumn(index, name, format, width);
    if (inserted < 0) return inserted;
    const QPalette colors = palette();
    for (size_t row = 0; row < records_.size(); ++row) {
        ItemRecord& record = *records_[row];
        const auto at = static_cast<std::ptrdiff_t>(inserted);
        // Texts and colours must shift together: with a new column 1, {a, b} becomes {a, empty,
        // b}. The loop below then reads every text again from the table.
        record.texts.insert(record.texts.begin() + at, std::string());
        record.textColors.insert(record.textColors.begin() + at, ToColorRef(colors.color(QPalette::Text)));
        record.backColors.insert(record.backColors.begin() + at, ToColorRef(colors.color(QPalette::Base)));
        for (int column = 0; column < GetColumnCount(); ++column)
            record.texts[static_cast<size_t>(column)] = GetItemText(static_cast<int>(row), column);
        PaintRecordColors(static_cast<int>(row));
    }
    return inserted;
}

bool CSortListCtrl::DeleteColumn(int column) {
    if (!ReportList::DeleteColumn(column)) return false;
    for (auto& record : records_) {
        const auto at = static_cast<std::ptrdiff_t>(column);
        // A record with no cell for this column is left as it is.
        if (static_cast<size_t>(column) >= record->texts.size()) continue;
        record->texts.erase(record->texts.begin() + at);
        record->textColors.erase(record->textColors.begin() + at);
        record->backColors.erase(record->backColors.begin() + at);
    }
    return true;
}

void CSortListCtrl::OnColumnClick(int column) {
    // After column 2 was sorted ascending, a click on 2 gives descending and a further one
    // ascending; a click on 3 instead starts ascending.
    const bool ascending = column != sortColumn_ || !sortAscending_;
    SortByColumn(column, ascending);
}

void CSortListCtrl::SortByColumn(int column, bool ascending) {
    // The header state also blocks direct calls, not just clicks.
    if (column < 0 || column >= GetColumnCount() || !horizontalHeader()->sectionsClickable()) return;
    // An order already in force is neither sorted nor reported again.
    if (column == sortColumn_ && (sortAscending_ != 0) == ascending) return;
    // Set before the message goes out, so a receiver that asks for SortColumn() gets the new
    // order.
    sortColumn_ = column;
    sortAscending_ = ascending ? 1 : 0;
    ReorderRows(SortedOrder(column, ascending));
    emit message(kSorted, static_cast<quint32>(column), ascending ? 1 : 0);
}

// Sorts by the record texts, not the table items, and builds each key once instead of at every
// comparison. A record too short for the column counts as an empty text.
std::vector<int> CSortListCtrl::SortedOrder(int column, bool ascending) const {
    std::vector<ListSortKey> keys;
    keys.reserve(records_.size());
    for (const auto& record : records_) {
        const auto at = static_cast<size_t>(column);
        keys.push_back(MakeListSortKey(at < record->texts.size() ? record->texts[at] : std::string()));
    }
    return SortPositions(static_cast<int>(keys.size()), [&](int first, int second) {
        const auto& a = keys[static_cast<size_t>(first)];
        const auto& b = keys[static_cast<size_t>(second)];
        // Descending swaps the two arguments and uses the same comparison.
        return ascending ? CompareListSortKeys(a, b) : CompareListSortKeys(b, a);
    });
}

// order[new row] is the old row: {2, 0, 1} brings old row 2 to the top and moves old row 0 to 1.
// Each old row must occur exactly once, since its record and items are moved out.
void CSortListCtrl::ReorderRows(const std::vector<int>& order) {
    std::set<int> selected;
    // Remembered by old row number, because the selection belongs to positions and would not
    // follow the items.
    for (const QModelIndex& index : selectionModel()->selectedRows()) selected.insert(index.row());
    const int columns = GetColumnCount();
    std::vector<std::vector<QTableWidgetItem*>> cells(order.size());
    // All items are taken out before any is put back: setItem deletes the item it replaces, which
    // would destroy cells still to be moved. Until then only this array holds them.
    for (size_t row = 0; row < order.size(); ++row)
        for (int column = 0; column < columns; ++column) cells[row].push_back(takeItem(static_cast<int>(row), column));
    std::vector<std::unique_ptr<ItemRecord>> records(order.size());
    clearSelection();
    for (size_t row = 0; row < order.size(); ++row) {
        const auto from = static_cast<size_t>(order[row]);
        records[row] = std::move(records_[from]);
        for (int column = 0; column < columns; ++column)
            setItem(static_cast<int>(row), column, cells[from][static_cast<size_t>(column)]);
        if (selected.count(order[row])) selectRow(static_cast<int>(row));
    }
    records_ = std::move(records);
}

void CSortListCtrl::keyPressEvent(QKeyEvent* event) {
    // Space stops here; passed on, Qt's item view would use it as a selection key.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    ReportList::keyPressEvent(event);
}

}  // namespace shell
