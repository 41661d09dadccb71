#pragma once
// A report list whose cells are typed (colour swatch, read-only text, check box, drop-down
// choice, editable positive number), painted by the control itself and edited in place with a
// drop-down list box (200) or a child edit box (201). Each change reaches the owner as a window
// message through the signal `message`, emitted synchronously as the message is sent:
//   1224 (row, column)  a text was picked from the drop-down list of a choice cell: clicked, or
//                       highlighted with the arrow keys and taken with Enter
//   1225 (value, 0)     a check cell was toggled; with ReportCheckColumn the column instead of 0
//   1227 (row, number)  the edit's text changed to a number other than 0, or the edit ended
//                       with 0 or no number and was corrected to 1
//
// Operations on a row or column that does not exist answer 0 or an empty text and change
// nothing.
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/widgets/ReportList.h"

namespace shell {

class CGridListCtrl : public ReportList {
    Q_OBJECT

public:
    static constexpr quint32 kChoicePicked = 1224;
    static constexpr quint32 kCheckToggled = 1225;
    static constexpr quint32 kNumberChanged = 1227;
    static constexpr int kChoiceListNumber = 200;
    static constexpr int kNumberEditNumber = 201;

    enum CellKind : int32_t { kColorCell = 0, kTextCell = 1, kCheckCell = 2, kChoiceCell = 3, kNumberCell = 5 };

    explicit CGridListCtrl(QWidget* parent = nullptr);
    ~CGridListCtrl() override;

    // The command library's copy tells the owner the toggled check cell's column in 1225's
    // lParam; the main program's sends 0.
    void ReportCheckColumn(bool report) { reportCheckColumn_ = report; }

    bool SetColumns(std::string_view format);
    // Adds a row record sized to the columns now present; the index of the new row or -1.
    int AddRow(int index, const std::string& text);
    int SetCellText(int row, int column, const std::string& text);
    int SetCellEditText(int row, int column, const std::string& text);
    // colour: a COLORREF (0x00BBGGRR).
    int SetCellColor(int row, int column, uint32_t color);
    int SetCellCheck(int row, int column, int32_t value);
    // Replaces the row's choices (shared by every choice cell of the row) and shows the text.
    int SetCellChoice(int row, int column, const std::vector<std::string>& choices, const std::string& shown);
    void SetDblClickColumns(std::vector<int32_t> columns);
    bool DeleteRow(int row);
    void DeleteAllRows();
    std::string GetCellText(int row, int column) const;

    // What a cell holds; -1 for a cell that does not exist.
    int32_t GetCellKind(int row, int column) const;
    int32_t GetCellValue(int row, int column) const;
    // The cell's rectangle in the list's viewport.
    QRect CellRect(int row, int column) const;
    // The rectangle of the check picture drawn in the cell.
    QRect CheckPictureRect(int row, int column) const;
    // The open drop-down list and number edit, or null.
    QListWidget* ChoiceList() const { return choiceList_; }
    QLineEdit* NumberEdit() const { return numberEdit_; }

    // Paints one cell as its kind says; the painter is restored afterwards.
    void PaintCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const;

signals:
    void message(quint32 message, quint32 wParam, qint32 lParam);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Esc takes back an open choice list or number field, as a click elsewhere does.
    void keyPressEvent(QKeyEvent* event) override;
    // The open choice list's keys, and its closing by the window system.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowRecord {
        std::vector<std::string> texts;
        std::vector<std::string> choices;
        std::vector<int32_t> values;
        std::vector<int32_t> kinds;
    };

    RowRecord* CellRecord(int row, int column) const;
    int StoreText(int row, int column, const std::string& text, int32_t kind);
    void StoreCell(RowRecord& record, int row, int column, int32_t value, int32_t kind);
    void ToggleCheck(int row, int column, const QPoint& point);
    void OpenChoiceList(int row, int column);
    // Where the list of that many choices and that width opens, in screen coordinates.
    QRect PlaceChoiceList(int row, int column, int choices, int width) const;
    void PickChoice(const QListWidgetItem* item);
    void CloseChoiceList();
    void OpenNumberEdit(int row, int column);
    void NumberEdited(const QString& text);
    void EndNumberEdit();
    void DiscardEditors();

    std::vector<std::unique_ptr<RowRecord>> rows_;
    int editRow_ = -1;
    int editColumn_ = -1;
    std::vector<int32_t> dblClickColumns_;
    bool reportCheckColumn_ = false;
    QPointer<QListWidget> choiceList_;
    QPointer<QLineEdit> numberEdit_;
};

}  // namespace shell
