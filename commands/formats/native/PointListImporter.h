#pragma once
// The reader of point-list files (extension a), the plate-cutting text that the exporter writes:
// records ended by ";", CR or LF; "a" and "c" records start a contour, "d" records add a vertex
// (kinds compared case-sensitively, x in field 2 and y in field 4 of SplitFields), every other
// record is passed over. Each contour becomes one curve item, a polyline through its vertices with
// the colour 0.
//
// A damaged file is refused as a whole: an "a", "c" or "d" record with fewer than five fields or a
// coordinate that ParseCoordinate refuses shows the invalid-file message with the line number, and
// no item is returned. A last record without its ending is read like any other.
#include <string_view>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

class PointListImporter final : public FileFormatHandler {
public:
    PointListImporter();

    int LoadSettings() override;
    // Summary reset without reading: no colours, reset bounds, itemCount and fileLength 0.
    int ReadInfo(ImportData* summary) override;
    // 0 when the file cannot be read or is damaged (items untouched); the mode is not used.
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }
};

// The contours of point-list text, appended to items; 0 and a message naming the line for a
// damaged text, with items untouched.
int ReadPointList(std::string_view text, GeoEntityList& items);

}  // namespace kestrix
