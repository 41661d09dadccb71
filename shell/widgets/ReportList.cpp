/*
 * Wraps a table widget in list-control calls that take indexes and plain strings. AppendColumns
 * parses a format text and hands each column to InsertColumn, which stores the format in the
 * header item; MakeItem reads it back through ColumnAlignment for each new cell. InsertColumn and
 * InsertItem both fill their new cells, so the text methods find an item wherever a row and a
 * column meet.
 */
#include "shell/widgets/ReportList.h"

#include <QHeaderView>

#include "shell/settings/NumberText.h"

namespace shell {

namespace {

// The parts are views into the caller's text, which must outlive them. An empty part is dropped
// and later ones move up: "Name,,80" gives "Name" and "80", so 80 is read as the width.
std::vector<std::string_view> NonEmptyParts(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t end = text.find(separator);
        const std::string_view part = text.substr(0, end);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// The alignment numbers of a format text are not the LVCFMT values: 1 means centred here but
// right-aligned there, and 2 the reverse.
int FormatOfAlignment(int alignment) {
    if (alignment == 1) return LVCFMT_CENTER;
    if (alignment == 2) return LVCFMT_RIGHT;
    return LVCFMT_LEFT;
}

Qt::Alignment AlignmentOfFormat(int format) {
    // Only the low two bits carry the alignment; other bits in the format are ignored.
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Keeps the numeric format beside the header's own alignment, for cells made later.
constexpr int kFormatRole = Qt::UserRole + 1;

}  // namespace

// "Name,80,1;;Size" gives two columns: Name, 80 wide and centred, and Size with the defaults, 100
// wide and left-aligned.
std::vector<ListColumn> ParseColumnFormat(std::string_view format) {
    std::vector<ListColumn> columns;
    for (std::string_view entry : NonEmptyParts(format, ';')) {
        const auto fields = NonEmptyParts(entry, ',');
        if (fields.empty()) continue;
        ListColumn column;
        column.name = std::string(fields[0]);
        if (fields.size() > 1) column.width = ParseInt(fields[1]);
        if (fields.size() > 2) column.format = FormatOfAlignment(ParseInt(fields[2]));
        columns.push_back(std::move(column));
    }
    return columns;
}

ReportList::ReportList(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets this one fixed height, which is what RowHeight reports.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
}

// columnCount() is read again for each entry, so the columns land behind one another in the order
// of the format.
bool ReportList::AppendColumns(std::string_view format) {
    bool inserted = false;
    for (const ListColumn& column : ParseColumnFormat(format))
        inserted |= InsertColumn(columnCount(), column.name, column.format, column.width) >= 0;
    return inserted;
}

int ReportList::InsertColumn(int index, const std::string& name, int format, int width) {
    if (index < 0) return -1;
    index = std::min(index, columnCount());
    insertColumn(index);
    auto* header = new QTableWidgetItem(QString::fromStdString(name));
    header->setTextAlignment(AlignmentOfFormat(format));
    header->setData(kFormatRole, format);
    // The table takes ownership of the header item. It must be in place before the loop below,
    // since MakeItem takes the cell's alignment from it.
    setHorizontalHeaderItem(index, header);
    setColumnWidth(index, std::max(width, 0));
    // Rows that already exist get an empty cell; without one, SetItemText would return false for
    // the new column.
    for (int row = 0; row < rowCount(); ++row) setItem(row, index, MakeItem(index, {}));
    return index;
}

bool ReportList::DeleteColumn(int column) {
    if (column < 0 || column >= columnCount()) return false;
    removeColumn(column);
    return true;
}

// The text goes into column 0 and the other columns start empty, so columns are normally added
// before rows.
int ReportList::InsertItem(int index, const std::string& text) {
    if (index < 0) return -1;
    index = std::min(index, rowCount());
    insertRow(index);
    for (int column = 0; column < columnCount(); ++column)
        setItem(index, column, MakeItem(column, column == 0 ? text : std::string()));
    return index;
}

bool ReportList::DeleteItem(int row) {
    if (row < 0 || row >= rowCount()) return false;
    removeRow(row);
    return true;
}

// Only the rows go; the columns and their headers stay.
void ReportList::DeleteAllItems() { setRowCount(0); }

bool ReportList::SetItemText(int row, int column, const std::string& text) {
    QTableWidgetItem* cell = HasCell(row, column) ? item(row, column) : nullptr;
    if (!cell) return false;
    cell->setText(QString::fromStdString(text));
    return true;
}

std::string ReportList::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = HasCell(row, column) ? item(row, column) : nullptr;
    return cell ? cell->text().toStdString() : std::string();
}

// Guards the text methods and tests the bounds only, not whether the cell has an item.
bool ReportList::HasCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

int ReportList::RowHeight() const { return verticalHeader()->defaultSectionSize(); }

QTableWidgetItem* ReportList::MakeItem(int column, const std::string& text) const {
    auto* cell = new QTableWidgetItem(QString::fromStdString(text));
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    cell->setTextAlignment(ColumnAlignment(column));
    return cell;
}

// A column without a header item counts as left-aligned.
Qt::Alignment ReportList::ColumnAlignment(int column) const {
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return AlignmentOfFormat(header ? header->data(kFormatRole).toInt() : LVCFMT_LEFT);
}

}  // namespace shell
