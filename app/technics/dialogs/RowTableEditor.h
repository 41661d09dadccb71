#pragma once
// The editor of a table of rows that the settings pages share (the circle speed table of the cut
// and pen pages, the speed bands of the engrave pages): a sort list in place of the template's
// placeholder control, "Add", "Delete", "Modify" and a double-click, and the check on apply.
//
// Rows are ordered by their first value with a quantised comparison: (a − b) × 1000 truncated to
// an integer, so rows closer than 0.001 count as equal and keep their order. That comparison is
// not transitive, so the rows are ordered by a plain stable insertion, which any comparison
// leaves well defined. A table passes the check when every row begins at or below its end and
// each row after the first begins within 0.01 of the previous row's end.
//
// A row type gives RowCells (the list's texts, in column order), RowBegin, RowEnd and
// RunRowDialog (its modal row dialog) as overloads.
#include <QTableWidget>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/program/ProgramResources.h"
#include "app/technics/dialogs/TechnicsDialog.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CSortListCtrl.h"

namespace technics::dialogs {

// The tolerance of the check between a row's begin and the previous row's end.
inline constexpr double kRowJoinTolerance = 0.01;

inline bool RowsCompareBefore(double a, double b) { return static_cast<std::int64_t>((a - b) * 1000.0) < 0; }

template <class Row>
void SortRows(std::vector<Row>& rows) {
    for (std::size_t next = 1; next < rows.size(); ++next) {
        std::size_t at = next;
        while (at > 0 && RowsCompareBefore(RowBegin(rows[next]), RowBegin(rows[at - 1]))) --at;
        if (at == next) continue;
        Row moved = rows[next];
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(next));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), moved);
    }
}

template <class Row>
bool RowsJoin(const std::vector<Row>& rows) {
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!(RowBegin(rows[index]) <= RowEnd(rows[index]))) return false;
        if (index > 0 && !(std::fabs(RowBegin(rows[index]) - RowEnd(rows[index - 1])) <= kRowJoinTolerance))
            return false;
    }
    return true;
}

struct RowTableControls {
    int list = 0;
    int add = 0;
    int remove = 0;
    int modify = 0;
    // String text of the columns ("name,width;...").
    int columnsText = 0;
    int decimals = 2;
    // Caption of the row dialog's "Parameter error!".
    int errorCaption = kLaserOutputCaption;
};

template <class Row>
class RowTableEditor {
public:
    // rows: the technics' table, which outlives the page.
    RowTableEditor(shell::TemplateDialog& page, RowTableControls controls, std::vector<Row>& rows, Row newRow)
        : page_(page), controls_(controls), rows_(rows), newRow_(newRow) {}

    // Puts the list in place of the placeholder control and connects the buttons.
    void Create() {
        QRect area;
        if (QWidget* placeholder = page_.GetDlgItem(controls_.list)) {
            area = placeholder->geometry();
            delete placeholder;
        }
        list_ = new shell::CSortListCtrl(&page_);
        list_->Create(&page_, controls_.list, area.isValid() ? &area : nullptr);
        list_->SetColumns(orvane::ProgramText(controls_.columnsText));
        OnClicked(page_, controls_.add, [this] { Add(); });
        OnClicked(page_, controls_.remove, [this] { Remove(); });
        OnClicked(page_, controls_.modify, [this] { Modify(); });
        QObject::connect(list_, &QTableWidget::cellDoubleClicked, &page_, [this] { Modify(); });
    }

    // Sorts the table and lists it again, each row's value word its index.
    void Refresh() {
        SortRows(rows_);
        if (!list_) return;
        while (list_->CountItems() > 0) list_->DeleteRow(list_->CountItems() - 1);
        for (std::size_t index = 0; index < rows_.size(); ++index) {
            const std::vector<double> cells = RowCells(rows_[index]);
            const int row =
                list_->InsertRow(static_cast<int>(index), shell::FormatFixed(cells.front(), controls_.decimals));
            for (std::size_t column = 1; column < cells.size(); ++column)
                list_->SetCellText(row, static_cast<int>(column),
                                   shell::FormatFixed(cells[column], controls_.decimals));
            list_->SetItemValue(row, static_cast<std::int32_t>(index));
        }
    }

    void Add() {
        rows_.push_back(newRow_);
        Refresh();
    }

    void Remove() {
        if (const auto index = SelectedIndex(); index >= 0) {
            rows_.erase(rows_.begin() + index);
            Refresh();
        }
    }

    void Modify() {
        if (const auto index = SelectedIndex(); index >= 0) {
            RunRowDialog(rows_[static_cast<std::size_t>(index)], controls_.errorCaption, &page_);
            Refresh();
        }
    }

    shell::CSortListCtrl* List() const { return list_; }

private:
    // The table index of the selected row; -1 when none is selected.
    std::ptrdiff_t SelectedIndex() const {
        if (!list_) return -1;
        const QList<QTableWidgetSelectionRange> ranges = list_->selectedRanges();
        if (ranges.isEmpty()) return -1;
        const std::int32_t index = list_->GetItemValue(ranges.front().topRow());
        return index >= 0 && static_cast<std::size_t>(index) < rows_.size() ? index : -1;
    }

    shell::TemplateDialog& page_;
    RowTableControls controls_;
    std::vector<Row>& rows_;
    Row newRow_;
    shell::CSortListCtrl* list_ = nullptr;
};

}  // namespace technics::dialogs
