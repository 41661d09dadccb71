#pragma once
// The reader of Encapsulated PostScript files written by CorelDRAW (extensions eps and ep1): only
// files whose creator line names CorelDRAW are read. Painted paths become vertex-list items in
// millimetres with straight segments as straight vertices (PathInterpreter.h); paths between a
// text matrix line ("@tm") and the following "T" are placed through that matrix.
//
// A damaged file is refused: a coordinate or colour that is not finite or lies beyond 1e9 mm shows
// the invalid-file message with the line number, and no item is returned.
#include <string>
#include <vector>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

inline constexpr int kCorelDrawOnlyText = 114;

// Page points to millimetres.
inline constexpr double kEpsPointFactor = 0.3527784833347445;

class EpsImporter final : public FileFormatHandler {
public:
    EpsImporter();

    // MaxCurveNumber of "FileFormatCfg_eps".
    int LoadSettings() override;
    // 1 when the first creator line holds a token "CorelDRAW" (any case); otherwise message 114.
    int CheckFile() override;
    int ReadInfo(ImportData* summary) override;
    int ReadItems(int filter, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }
};

}  // namespace kestrix
