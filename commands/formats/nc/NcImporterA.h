#pragma once
// The reader of NC programs as plain drawing curves (extensions NC and NC1 while IMPORTFILE/NCTYPE
// is 0), in the syntax of NcProgram.h: every run of straight feeds becomes one polyline (a run of a
// single point is dropped) and every arc a circular arc, each a curve item whose colour key is the
// read's mode, in the order of the program. Feeds and heights are read but reach no item, so a
// block whose F word is unreadable still moves the tool.
//
// A file without a single numbered block is refused with one message. A full circle given by I
// and J (the target on the start) is drawn as the whole circle; with R it gives nothing.
//
// The motion and coordinate modes stay in force from one read of a handler to the next; the
// position starts at the origin for every read.
#include <cstdint>
#include <memory>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/ImportModel.h"
#include "commands/formats/nc/NcProgram.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// The settings section of both NC readers' shared keys and of this reader's own.
inline constexpr const char* kNcSettingsSection = "FileFormatCfg_NC";

class NcImporterA final : public FileFormatHandler {
public:
    NcImporterA();

    // MaxCurveNumber ("1500") and CoordinateType ("90") of FileFormatCfg_NC.
    int LoadSettings() override;
    // The mode becomes every item's colour key. 0 when the file cannot be read or holds no block.
    int ReadItems(int mode, GeoEntityList& items) override;
    // Colours {0} and the items' keys, the items' bounds, item count and file length 1.
    int ReadInfo(ImportData* summary) override;
    // Colours {0}, the items' bounds, their count and the file's length.
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, 0); }

    NcModes modes;
    int16_t previousMotion = 0;

private:
    void ProcessBlock(const NcBlock& block);
    void FinishRun();
    void AppendArc(const ge::Point2d& start, const ge::Point2d& end, const NcBlock& block);

    NcPoint position_;
    PointArray run_;
    std::vector<std::unique_ptr<ge::Curve2d>> curves_;
};

}  // namespace kestrix
