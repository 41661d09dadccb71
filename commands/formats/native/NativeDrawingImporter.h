#pragma once
// The format handler of the program's own project files ("uxp", "ux1"). It does not parse the
// file: a private application of the core library reads it, and the entities on feature layers
// of that drawing become items, each in the line colour of its layer's symbol. The export reads
// its temporary project back through it, and the import command reads project files with it.
//
// Pictures are written beside the project file into new files of their own
// (CreateTempImageFile), which the items name; the project file and its entities stay as they
// were. A file the core cannot read raises E_FAIL with a description naming it, instead of
// passing for an empty drawing. The application the factory hands over, when there is one, is
// made the core's current application again after each read, since the private one took its place
// while it lived; the private one borrows its SHX outline service so that SHX texts keep their
// outlines.
#include "commands/formats/model/ImportModel.h"

namespace kestrix {

class NativeDrawingImporter : public FileFormatHandler {
public:
    NativeDrawingImporter();

    // MaxCurveNumber of "FileFormatCfg_UXP".
    int LoadSettings() override;
    // Entities on visible, unlocked feature layers: their count, layer colours and bounds. 0 when
    // the file cannot be opened.
    int ReadInfo(ImportData* summary) override;
    // Mode -1 reads every entity of a feature layer, hidden and locked ones too; any other mode
    // only those whose layer colour it is. 0 when the file cannot be opened.
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }

private:
    // The private application holding the file's drawing; raises what the core raised.
    com::ComPtr<IZvApplication> ReadDrawing() const;
    // WalkDrawing over the file's drawing, the caller's application current again afterwards.
    template <class Visit>
    void WalkFileDrawing(Visit visit) const;
};

// String number of "the project file could not be read".
inline constexpr int kUnreadableProjectText = 145;

}  // namespace kestrix
