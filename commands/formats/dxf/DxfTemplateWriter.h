#pragma once
// The DXF export: a text DXF drawing whose head (up to and including the line "ENTITIES") and
// tail (from the end of the entity section to "EOF") are copied from the templates cadTpF.tp and
// cadTpS.tp beside the program, with one record group per exported curve between them. Every
// record lies on layer "0" in the model space (owner "1F"), with handles counted in decimal from
// 100: the templates use handles of at most two hex digits, so none is met twice. The head's
// $EXTMIN, $EXTMAX, $LIMMIN and $LIMMAX take the box of the written curves (ExactCurveBox: x and y;
// z as the template has it); a drawing without a curve keeps the template's values.
//
// Curves are written as LINE (a polyline as one LINE per pair of neighbouring vertices), CIRCLE
// (any circular arc that closes, also inside a composite), ARC (always counter-clockwise from
// " 50" to " 51"), ELLIPSE (clockwise ones turned into the same counter-clockwise arc), SPLINE
// (the flags closed 1, periodic 2, rational 4 and planar 8 together), and a composite member by
// member. Lines end with CR LF.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/formats/model/ImportItems.h"
#include "platform/ge/BoundBlock2d.h"

namespace kestrix {

// The folder the templates are read from: the program's folder, unless a test chose another.
std::filesystem::path DxfTemplateFolder();
void SetDxfTemplateFolder(std::filesystem::path folder);

// The DXF colour number (1 to 255) of a colour: an equal entry of the table, else the nearest
// by squared RGB distance, the lowest number on ties. A colour below zero (none) is 7.
int32_t DxfColourNumber(int32_t colour);

struct DxfExportItem {
    int32_t colour = 7;
    const ge::Curve2d* curve = nullptr;
};

class ExportText;

class DxfTemplateWriter {
public:
    explicit DxfTemplateWriter(std::filesystem::path templateFolder);

    // Reads both templates, once. False when one cannot be read or lacks its last line within
    // its limit (1418 lines for the head, 221 for the tail); `error` then names the template.
    bool ReadTemplates(std::string& error);

    // The whole file into `out`, the templates read first; false as ReadTemplates.
    bool Write(const std::vector<DxfExportItem>& entries, std::string& out, std::string& error);
    // The whole file into `out`, once ReadTemplates answered true.
    void Write(const std::vector<DxfExportItem>& entries, ExportText& out);

    // The handle of the next record.
    int32_t nextHandle = 100;

private:
    // A template's lines up to and including its last one.
    struct Template {
        std::string text;
        int lines = 0;
    };
    static std::optional<Template> ReadTemplate(const std::filesystem::path& file, std::string_view lastLine,
                                                int maxLines);
    void CopyTemplate(const Template& lines, const ge::BoundBlock2d& box);
    void WriteCurve(int32_t colour, const ge::Curve2d& curve);
    void WriteLine(int32_t colour, const ge::Point2d& from, const ge::Point2d& to);

    std::filesystem::path folder_;
    std::optional<Template> head_, tail_;
    ExportText* out_ = nullptr;
};

// The items as a DXF file: curve items with their curves, vertex-list items as the composites
// made from their vertices; other kinds are not written. False when a template failed (`error`
// says which).
bool WriteDxfText(const GeoEntityList& items, std::string& out, std::string& error);
// The same into `out` by a writer whose templates were read.
void WriteDxfItems(DxfTemplateWriter& writer, const GeoEntityList& items, ExportText& out);

// String number of "the DXF template is missing or damaged".
inline constexpr int kDxfTemplateText = 144;

}  // namespace kestrix
