#pragma once
// The reader of Tajima DST embroidery files (extensions dst and ds1): every run of stitches
// between jumps and colour changes becomes one polyline item (millimetres), and its options step
// simplifies the polylines, optionally closes them and drops the runs that become too short.
//
// A damaged file is refused as a whole with the invalid-file message and no item: a file too short
// to hold a stitch record, header extents that are no numbers, or any undecodable record (one
// message giving their count).
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/formats/model/ImportModel.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

class DstImporter final : public FileFormatHandler {
public:
    DstImporter();

    // MaxCurveNumber, MustCloseBlock ("1") and SmoothTol ("0.05") of "FileFormatCfg_dst".
    int LoadSettings() override;
    // 1 for a file starting with "LA"; 0 silently when it cannot be read, with the invalid-file
    // message for anything else.
    int CheckFile() override;
    // Colour 0, itemCount and fileLength 1, and the header's extents (reset bounds when the file
    // cannot be read or its extents are no numbers; 0 then).
    int ReadInfo(ImportData* summary) override;
    // One polyline item per run of 2 or more stitches, its colour the mode.
    int ReadItems(int mode, GeoEntityList& items) override;
    // The Import convention with mode 0; the colours always start with 0.
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, 0); }
    // Dialog 190, then both settings written however it closed, then every curve item simplified
    // (SmoothDstPolyline), from the last to the first; items left with too few points are removed.
    int ShowOptions(GeoEntityList& items, double* xmin, double* xmax, double* ymin, double* ymax) override;

    double SmoothTol = 0.05;
    int32_t MustCloseBlock = 0;
};

// The simplified points of one run: nearly collinear points dropped (the turn at a point, wrapped
// into (-pi, pi], below smoothTol degrees; the second and the end points stay), then points closer
// than 0.05 to their predecessor, then, when mustClose is set and the ends lie closer than 10 times
// the first step, the start point appended. Nothing when 2 points or fewer remain.
std::optional<std::vector<ge::Point2d>> SmoothDstPolyline(std::vector<ge::Point2d> points, double smoothTol,
                                                          int32_t mustClose);

}  // namespace kestrix
