#pragma once
// One page of the attribute bar: a list of typed rows, each split by a movable divider into a
// name cell and a value cell, edited where they stand (an edit box over a text, a drop-down over
// a choice or a colour, a dialog over a multi-line text). Every change the operator makes is
// stored in the row and reported at once to the owner; changes made from outside are not.
#include <QAbstractScrollArea>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "extensions/attribbar/AttribItem.h"
#include "extensions/attribbar/AttribListEditors.h"

namespace attribbar {

// Receives the operator's edits of a list: event type 0, the row's attribute code, the new value.
class AttribListOwner {
public:
    virtual void FireDataChange(int32_t eventType, const QString& code, const QString& value) = 0;

protected:
    ~AttribListOwner() = default;
};

class CAttribList : public QAbstractScrollArea {
public:
    static constexpr int kControlNumber = 256;
    // The divider is armed while the mouse is this close to it.
    static constexpr int kDividerReach = 3;

    explicit CAttribList(AttribListOwner& owner, QWidget* parent = nullptr);
    ~CAttribList() override;

    // Each adds a row at the end and answers its index.
    int AddTitle(const QString& title);
    int AddStringValue(const QString& code, const QString& title, const QString& value);
    int AddCheck(const QString& code, const QString& title, int32_t checked);
    // The value kept is the first choice when the value given is empty and there are choices.
    int AddList(const QString& code, const QString& title, const QStringList& choices, const QString& value);
    int AddColor(const QString& code, uint32_t colour, int32_t checked);
    // A colour-choice row with colours, a colour swatch without.
    int AddColorList(const QString& code, const QString& title, const std::vector<uint32_t>& colours, uint32_t current);
    int AddButton(const QString& code, const QString& title, const QString& value);
    int AddMultiString(const QString& code, const QString& title, const QString& value);

    void DeleteAttribValue(const QString& code);
    void DeleteAllAttrib();
    // Empty for a code without a row, and for rows whose state is no text (checks, colours).
    QString GetAttribValue(const QString& code) const;
    // Shows the new value without reporting it.
    void SetAttribValue(const QString& code, const QString& value);
    void SetActiveAttrib(const QString& code);
    // The first row with exactly this code; -1 when none.
    int FindItem(const QString& code) const;

    int Count() const { return static_cast<int>(rows_.size()); }
    const CAttribItem& Item(int row) const { return *rows_[static_cast<size_t>(row)]; }
    int SelectedRow() const { return selected_; }
    int Divider() const { return divider_; }
    int EditRow() const { return editRow_; }
    CAttribEdit* EditBox() const { return editBox_; }
    CAttribDropList* ChoiceDropDown() const { return static_cast<CAttribDropList*>(choice_.list.data()); }
    CColorDropList* ColourDropDown() const { return static_cast<CColorDropList*>(colour_.list.data()); }
    // The row's rectangle in the rows area (the viewport).
    QRect RowRect(int row) const;

    // The edit box's end: commit or cancel; also without commit on scrolling, resizing and a
    // divider drag.
    void EndEdit(bool commit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A drop-down while it is open and the row it belongs to.
    struct OpenDropDown {
        QPointer<DropListBase> list;
        int row = -1;
    };
    struct Cells {
        QRect name;
        QRect value;
    };

    int Append(std::unique_ptr<CAttribItem> item);
    int RowAt(const QPoint& point) const;
    Cells CellsOf(const CAttribItem& item, const QRect& row) const;
    QRect CheckBoxRect(const QRect& row) const;
    QRect EllipsisRect(const QRect& row) const;
    void DrawRow(QPainter& painter, int row);
    void RepaintRow(int row);
    void Select(int row);
    void UpdateScrollRange();
    void Report(const QString& code, const QString& value);

    void PressRow(int row, const QPoint& at);
    void BeginEdit();
    void DestroyEditBox();
    bool OpenTextDialog(int row);
    // Opens the row's drop-down when the press lies right of the divider; closes an open one.
    void ToggleDropDown(OpenDropDown& open, int row, const QPoint& at);
    void CloseDropDown(OpenDropDown& open);
    // The drop-down is gone (closed here or by its own tick): the row no longer looks open.
    void ForgetDropDown(OpenDropDown& open);
    // A pick reports only when it differs from the row's value or colour.
    void Picked(OpenDropDown& open, int entry);
    QRect DropDownRect(int row, int left, int entries, bool capped) const;

    AttribListOwner& owner_;
    std::vector<std::unique_ptr<CAttribItem>> rows_;
    int selected_ = -1;
    int divider_ = 0;
    bool dividerArmed_ = false;
    bool clickedInName_ = false;
    int pressedButton_ = -1;  // the button row pressed in its value cell, until the release
    QPointer<CAttribEdit> editBox_;
    int editRow_ = -1;
    OpenDropDown choice_;
    OpenDropDown colour_;
};

}  // namespace attribbar
