#pragma once
// A report list that keeps a record per item (a value chosen by the owner and a copy of every
// cell text) and sorts its items when the operator clicks a column header: a new column sorts
// ascending, the current one toggles. After every sort the owner is told through the signal
// `message`, emitted synchronously as the message is sent: 42769 (sort column, 1 ascending or 0
// descending). The value of an item follows it through every sort.
//
// Texts of a column compare by the first reading both share (SortOrder.h); a column that mixes
// kinds has no total order and ends in some order, never in a fault.
#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/widgets/ReportList.h"

namespace shell {

class CSortListCtrl : public ReportList {
    Q_OBJECT

public:
    static constexpr quint32 kSorted = 42769;

    explicit CSortListCtrl(QWidget* parent = nullptr);
    ~CSortListCtrl() override;

    // Makes the list a visible child of the parent with that control number, over the rectangle
    // or, without one, the parent's whole client area. The list's own styles always hold.
    virtual bool Create(QWidget* parent, int controlNumber, const QRect* rect = nullptr, uint32_t style = 0);

    // Deletes every item and column, then appends a column per entry of the format.
    bool SetColumns(std::string_view format);
    int InsertRow(int index, const std::string& text);
    int SetCellText(int row, int column, const std::string& text);
    bool DeleteRow(int row);
    int CountItems(int all = 1) const;
    void SetItemValue(int row, int32_t value);
    int32_t GetItemValue(int row) const;
    // Header clicks sort only while the header buttons are on. Returns 1 (the list has a header).
    int EnableHeaderButtons(bool enable);
    void SortByColumn(int column, bool ascending);
    int InsertColumn(int index, const std::string& name, int format, int width, int subItem);
    bool DeleteColumn(int column);

    // -1 while the items are in no known order.
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_ != 0; }

signals:
    void message(quint32 message, quint32 wParam, qint32 lParam);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ItemRecord {
        int32_t value = 0;
        std::vector<std::string> texts;
        std::vector<uint32_t> textColors;  // COLORREF per cell
        std::vector<uint32_t> backColors;
    };

    void MarkUnsorted();
    void OnColumnClick(int column);
    std::unique_ptr<ItemRecord> MakeRecord(int row) const;
    void PaintRecordColors(int row);
    std::vector<int> SortedOrder(int column, bool ascending) const;
    void ReorderRows(const std::vector<int>& order);

    std::vector<std::unique_ptr<ItemRecord>> records_;
    int sortColumn_ = -1;
    int sortAscending_ = 1;
};

}  // namespace shell
