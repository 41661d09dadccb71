#pragma once
// The reader of NC programs as machining paths (extensions NC and NC1 while IMPORTFILE/NCTYPE is
// 1), in the syntax of NcProgram.h. It fills G-code path entities with 3-D polylines and arcs and
// hands each one over as an object item whose colour key is the colour of the tool then selected.
// A new entity starts when the feed changes (by more than 0.0001 for straight feeds, 0.001 for
// arcs), after a rapid move and for every arc; each entity's speed is the feed of its moves, 0 for
// rapid moves. Clockwise arcs carry the clockwise flag. An arc whose chord is under 0.2 with a
// radius over 1000 is kept as a straight polyline.
//
// A height that no block has given yet is 0, so paths of 2-D programs lie at 0. A negative R asks
// for the arc of more than half a turn, and a circle by I and J that ends where it starts is the
// whole circle. A tool number outside the table takes the colour of tool 0. A file without a single
// numbered block is refused with one message.
//
// The processing window shows while the file is read; its Cancel ends the read, which then answers
// 0 with the items read so far. The modes, tool, feeds, position and the entity being filled stay
// from one read of a handler to the next.
#include <array>
#include <cstdint>
#include <vector>

#include "commands/formats/model/ImportModel.h"
#include "commands/formats/nc/NcProgram.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/ComPtr.h"

struct IUxDbGCode;

namespace kestrix {

inline constexpr const char* kGCodeSettingsSection = "FileFormatCfg_GCode";
inline constexpr size_t kNcToolColourCount = 254;

// The colour key (0x00BBGGRR) of the items cut with the tool; tool 0's for a number outside the
// table.
int32_t NcToolColour(int32_t tool);

class NcImporterB final : public FileFormatHandler {
public:
    NcImporterB();
    ~NcImporterB() override;

    // MaxCurveNumber ("1500") of "FileFormatCfg_", "DisperseTolerance " ("0.05") and MinPointNum
    // ("6") of FileFormatCfg_GCode; then the first entity to fill.
    int LoadSettings() override;
    // The mode is not used. 0 when the file cannot be read, holds no block or the read was
    // cancelled (the items finished before the cancel are appended).
    int ReadItems(int mode, GeoEntityList& items) override;
    int ReadInfo(ImportData* summary) override;
    // The colour 0 followed by the items' keys, the items' bounds, their count, the file's length.
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, 0); }

    NcModes modes;
    int16_t previousMotion = kNcNoMotion;
    double previousFeed = 0.0;
    double disperseTolerance = 0.05;
    int32_t minPointNumber = 6;

private:
    void ProcessBlock(const NcBlock& block, GeoEntityList& items);
    void AppendPoint(double x, double y, double z) { run_.push_back({x, y, z}); }
    // The run as one polyline of the entity (consecutive equal points collapsed), then emptied.
    void FinishRun();
    // The entity handed over when it holds a curve, with the speed of its moves; a new one begun.
    void FinishEntity(GeoEntityList& items);
    // Hands the entity over with its speed and begins a new one.
    void HandOver(double speed, GeoEntityList& items);
    void AppendArc(const NcPoint& target, const NcBlock& block);
    // False when no entity could be made.
    bool BeginEntity();

    NcPoint position_;
    double previousHeight_ = 0.0;  // no height known yet
    std::vector<NcPoint> run_;
    com::ComPtr<IUxDbEntity> entity_;
    com::ComPtr<IUxDbGCode> path_;
};

}  // namespace kestrix
