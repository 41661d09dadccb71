#pragma once
// The reader of Illustrator documents in their PostScript-based text form (extensions ai, a1 and
// aaa). The creator line gives the version, which decides whether the document is read and how
// its raster data are encoded; only what stands inside layer blocks is read. Painted paths become
// vertex-list items (PathInterpreter.h) in millimetres (inches with UnitType 1); raster images
// become BMP files beside the document with an image item each (AiRaster.h).
//
// A damaged document is refused: a coordinate or colour that is not finite or lies beyond 1e9 mm
// shows the invalid-file message with the line number, and no item is returned. A damaged image
// (a size that is not positive or too large, data shorter than its rows) is dropped; each kind of
// image message is shown once for the file, with the count.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

class TextFileBuffer;

inline constexpr int kUnsupportedBitmapText = 101;
inline constexpr int kLowVersionText = 113;
inline constexpr int kNoImageDataText = 115;
inline constexpr int kCompressedAiText = 127;
inline constexpr int kSaveAsVersion10Text = 141;
// A document of a version that is read but without a single layer line.
inline constexpr int kNoLayerText = 529;

class AiImporter final : public FileFormatHandler {
public:
    static constexpr std::array<int32_t, 5> kImageColourTable = {0xFF9999, 0xCA00CA, 0x66CC99, 0x66FFCC, 0xFF99CC};

    AiImporter();

    // MaxCurveNumber of "FileFormatCfg_ai", UnitType of IMPORTFILE.
    int LoadSettings() override;
    // The version table of the creator line; 0 (after a message in most cases) when the document
    // cannot be read.
    int CheckFile() override;
    int ReadInfo(ImportData* summary) override;
    // filter -1 reads every item, another value only the paths and images of that colour.
    int ReadItems(int filter, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }

    // 71.999856 with UnitType 1 (points to inches), else 2.83464 (points to millimetres).
    double Divisor() const { return unitType == 1 ? 71.999856 : 2.83464; }

    int32_t unitType = 0;
};

// The data of consecutive uncompressed stream objects joined into one text: every CR LF
// "endstream" CR, what follows up to the next "stream" (looked for within 100 positions) and the
// 8 bytes from there are left out.
std::string JoinStreamData(std::string_view data);

// The version on a creator line: the largest integer among the tokens, and whether a 9 came right
// after a token "CorelDRAW".
struct AiCreatorVersion {
    int32_t version = -1;
    bool corelDraw = false;
};
void ReadAiCreatorLine(const std::vector<std::string>& tokens, AiCreatorVersion& version);

}  // namespace kestrix
