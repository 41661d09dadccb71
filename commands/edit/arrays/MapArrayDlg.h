#pragma once
// "Array output options" (template 142): the rows and columns of the array output of the whole
// drawing, the gaps between them and the shifts of the odd rows and columns. Every change is
// applied at once: the settings go to the map, the array is re-centred on the table (with "MoveData"
// of "MAPARRAY", by moving the data or, with IsMoveTable, the table), the change is announced
// (event 14) and the view redrawn. Closing takes nothing back; the caller's ArrayOutputRecord makes
// the showing one undo step.
//
// Counts below 1, or text that is no number, become 1 and "1" is written back. A gap or shift that
// holds text but no finite number is not applied while typing, and OK refuses it with "Please enter
// a number.". Re-centring is refused while a feature entity lies on a locked layer (a message once
// per showing, naming the layer); the settings still apply. "Auto-cover Calculation" counts the
// cells that fit on a sheet and refuses cells and gaps that do not advance.
//
// Every handler runs guarded: a failed core call ends that step; nothing is thrown into the
// dialog's event loop.
#include <QString>

#include "commands/base/DrawingAccess.h"
#include "shell/localisation/TemplateDialog.h"

class QLineEdit;

namespace kestrix {

class ArrayOutputRecord;

class MapArrayDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 142;
    static constexpr int kRowsEdit = 1020;
    static constexpr int kColumnsEdit = 1021;
    static constexpr int kRowGapEdit = 1011;     // OffsetRow
    static constexpr int kColumnGapEdit = 1012;  // OffsetCol
    static constexpr int kShiftXEdit = 1013;     // OffsetCWRow
    static constexpr int kShiftYEdit = 1014;     // OffsetCWCol
    static constexpr int kSimpleDrawBox = 1016;
    static constexpr int kCellWidth = 1024;
    static constexpr int kCellHeight = 1010;
    static constexpr int kArrayWidth = 1017;
    static constexpr int kArrayHeight = 1025;
    static constexpr int kAutoCoverButton = 1018;
    static constexpr int kOkButton = 1019;

    MapArrayDlg(IZvApplication* app, bool moveTable, ArrayOutputRecord& record, QWidget* parent);

    // Runs the dialog modally; its closing code.
    int Run();

    // Applies the fields to the map, re-centres and announces the change (the live application).
    void ApplyArraySettings();
    // "Auto-cover Calculation".
    void AutoCover();

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* Field(int number) const;
    QString FieldText(int number) const;
    // Writes the field without announcing the change, so that it is not applied again.
    void SetFieldText(int number, const QString& text);
    void OnFieldChanged();
    void OnOK();
    // A count field as a number of 1 or more; "1" is written back where it was less or no number.
    LONG ReadCount(int number);
    // Moves the data or the table so that the array's centre lies on the table's centre.
    void Recentre(double xMin, double xMax, double yMin, double yMax);
    // The message about a locked layer when a feature entity lies on one (once per showing);
    // true when re-centring must not happen.
    bool RefusedForLockedLayer();
    void Redraw();

    com::ComPtr<IZvApplication> app_;
    bool moveTable_;
    ArrayOutputRecord& record_;
    bool initialised_ = false;
    bool lockedLayerTold_ = false;
};

}  // namespace kestrix
