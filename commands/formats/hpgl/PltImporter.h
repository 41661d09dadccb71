#pragma once
// The reader of HPGL plotter files (extensions plt, pl1, HPG and hpgl): pen select (SP), absolute
// and relative plotting (PA, PR; IN plots absolute again), pen down (PD), pen up (PU) and absolute
// arcs (AA), into curve items in plotter units, each with the table colour of its pen. Mnemonics
// are compared case-sensitively; the others are passed over. The options step asks for the
// plotter's units per inch and scales the items to drawing units.
//
// The instructions are read as HpglInstructions.h splits them: run together, one a line or each
// ended by ";". While plotting relative the pairs of PD, PU and PR are steps from the current
// point. An arc draws from the current point while the pen is down and leaves the pen down at its
// end, as plotters draw it.
//
// A file that draws nothing is refused, as is a damaged one: a coordinate or sweep that is not
// finite or lies beyond 1e9 shows the invalid-file message with the instruction's number, and no
// item is returned. Each message is shown once for the handler's file, whatever reads follow.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/formats/model/ImportModel.h"
#include "shell/localisation/TemplateDialog.h"

namespace kestrix {

// The message of a plot that draws nothing.
inline constexpr int kNothingDrawnText = 140;

class PltImporter final : public FileFormatHandler {
public:
    static constexpr std::array<int32_t, 9> kPenColours = {0x010100, 0x000000, 0xFF0000, 0x0000FF, 0x00FF00,
                                                           0xC080FF, 0x00FFFF, 0xFFFF00, 0x356699};

    PltImporter();

    // MaxCurveNumber and DrawPLTUnit ("1016") of "FileFormatCfg_plt", UnitType of IMPORTFILE.
    int LoadSettings() override;
    // Bounds of the drawn points and arcs in plotter units, the count of items that ReadItems with
    // every pen gives, the pen numbers selected (1 to 8 as their table colours, 0 left out) and the
    // file's length. 0 when the file cannot be opened, is damaged or draws nothing.
    int ReadInfo(ImportData* summary) override;
    // The mode picks the pen: a table colour its pen, -1 every pen, any other value that pen
    // number; a pen that draws nothing gives no item. 0 when the file cannot be opened, is damaged
    // or draws nothing with any pen (items untouched).
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }
    // Dialog 219 with the plotter unit; a unit that is no positive finite number keeps the old one.
    // Then every curve item, from the last to the first, and the four bounds are divided by the
    // units per drawing unit. Returns 1.
    int ShowOptions(GeoEntityList& items, double* xmin, double* xmax, double* ymin, double* ymax) override;

    double plotterUnit = 1016.0;
    int32_t unitType = 0;

private:
    // False for a file that could not be read (nothing), is damaged (the number of the damaged
    // instruction) or draws nothing, with the file's one message for the last two.
    bool Readable(std::optional<int> damagedInstruction, int32_t drawnCount);
};

// "Import plt options" (template 219): the plotter's units per inch, typed or chosen.
class PltOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 219;
    static constexpr int kUnitLabel = 222;
    static constexpr int kUnitList = 227;
    static constexpr int kOkButton = 1;

    explicit PltOptionsDlg(QWidget* parent = nullptr);

    // Shows the window modally; on OK takes the combo box's text into unitText. Returns the answer.
    int Ask();

    std::string unitText;

protected:
    bool OnInitDialog() override;
};

}  // namespace kestrix
