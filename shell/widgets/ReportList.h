#pragma once
// The report-style list that the grid list and the sort list build on: rows of cells under a
// header of named columns, the whole row selected at once, cells not edited by the list itself.
// Rows and columns are addressed by index as the Windows list control addresses them; an index
// that names no row or column changes nothing and reads as empty.
#include <QTableWidget>

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Column formats (text alignment) of InsertColumn.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

struct ListColumn {
    std::string name;
    int width = 100;
    int format = LVCFMT_LEFT;

    friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

// The columns of a format: columns separated by ";", fields (name, width in pixels,
// alignment) by ",". Empty columns and empty fields are dropped before the fields are counted;
// a missing width is 100; alignment 1 is centred, 2 right-aligned, anything else left-aligned.
std::vector<ListColumn> ParseColumnFormat(std::string_view format);

class ReportList : public QTableWidget {
public:
    explicit ReportList(QWidget* parent = nullptr);

    // Appends one column per entry of the format; true when at least one was added.
    bool AppendColumns(std::string_view format);
    // The index of the new column (an index past the end appends), or -1 for a negative index.
    int InsertColumn(int index, const std::string& name, int format, int width);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return columnCount(); }

    // The index of the new row (an index past the end appends), or -1 for a negative index.
    int InsertItem(int index, const std::string& text);
    bool DeleteItem(int row);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;

    bool HasCell(int row, int column) const;
    // The height of every row.
    int RowHeight() const;

private:
    QTableWidgetItem* MakeItem(int column, const std::string& text) const;
    Qt::Alignment ColumnAlignment(int column) const;
};

}  // namespace shell
