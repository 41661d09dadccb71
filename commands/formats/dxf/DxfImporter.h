#pragma once
// The reader of ASCII DXF drawings (extensions dxf and dx1, and ddd with a white colour 7). Import
// pre-scans the header and the tables (units, point size, extents, layers, image definitions),
// then reads the ENTITIES section into curve items (POINT, LINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE,
// POLYLINE, SPLINE) and image items (IMAGE of a BMP file), scales them to the unit wanted and
// sums them up. Everything is read in two dimensions. Block definitions are read by the pre-scan
// and every INSERT of the ENTITIES section is expanded into curve items at the end of the pass,
// nested inserts level by level (DxfBlocks.cpp); TEXT becomes outline curves through the mark-text
// object (DxfText.cpp). MTEXT is reported once per read and not imported, but under the main
// program's rules (below).
//
// The file is read as pairs (DxfPairs.h), each entity to the next group 0, so the order of its
// groups does not matter. A damaged file is refused as a whole with the invalid-file message
// naming the line, and no item is handed over: besides what DxfPairs.h refuses, a coordinate that
// lies beyond 1e9 after the unit scale and counts (90, 72, 73, 74) that disagree with the data.
// Entities the reader does not take (other colour, layer switched off, not a BMP image,
// incomplete) are skipped silently; LWPOLYLINEs shorter than 0.01 mm after the unit scale and
// polyface meshes are counted in the read's report. A POLYLINE fitted to a spline gives the curve
// through its fitted vertices; the frame's control points are passed over. Each message is shown
// once for the handler's file, however many reads follow, and ReadInfo fails as ReadItems does.
//
// Under the main program's rules (ReaderRules::Program) four readers differ: LWPOLYLINE merges
// vertices closer than 1e-4 whatever their bulge, has no shortest length and is closed only for
// flags 1 and 129; MTEXT is read whole and laid out as outlines; a TEXT or MTEXT that gives no
// outline and an IMAGEDEF whose file does not exist are noted in `problems` for the host's report.
// Under both rules, what the mark text says of fonts it could not find is noted there once per
// different message, so a drawing of ten thousand texts in a missing font is one line.
//
// Each entity reader is virtual, so that a build with other rules can replace it.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/formats/dxf/DxfColorTable.h"
#include "commands/formats/dxf/DxfPairs.h"
#include "commands/formats/model/ImportModel.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

struct DxfLayerEntry {
    std::string name;
    int32_t colour = 0;
};

// A text style of the STYLE table.
struct DxfTextStyle {
    std::string name = "Standard";
    std::string fontFile = "txt.shx";
    double fixedHeight = 2.5;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0;  // degrees
    double lastHeight = 2.5;
    int32_t flags = 0;
    int32_t generationFlags = 0;
    std::string bigFontFile;
};

struct DxfInsert {
    std::string blockName;
    double x = 0.0, y = 0.0, z = 0.0;
    int32_t colour = 0;
    double scaleX = 1.0, scaleY = 1.0, scaleZ = 1.0;
    double rotation = 0.0;  // degrees
    int16_t extrusionSign = 1;
};

// A block definition: its members in file order, in block coordinates.
struct DxfBlock {
    std::string name;
    int32_t colour = 0;
    double baseX = 0.0, baseY = 0.0, baseZ = 0.0;
    std::vector<std::unique_ptr<ge::Curve2d>> curves;
    std::vector<DxfInsert> inserts;
};

// A read refused as a whole for a reason other than damage: the message's string number and what
// follows it (a block's name).
struct DxfRefusal {
    int textNumber = 0;
    std::string detail;
};

struct DxfImageDef {
    std::string path;
    std::string handle;
};

// The header extents ($EXTMIN, $EXTMAX) as read, in drawing units; a corner the file does not
// give stays unset.
struct DxfExtents {
    std::optional<std::array<double, 3>> minimum;
    std::optional<std::array<double, 3>> maximum;
};

// Corners of the drawing in millimetres (or inches), after the unit scale.
struct DxfBox {
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};

// String numbers of the DXF reader's messages.
inline constexpr int kRotatedBitmapText = 103;
inline constexpr int kBlockScaleText = 112;
inline constexpr int kMtextText = 133;
inline constexpr int kBlockCycleText = 134;
inline constexpr int kBlockDepthText = 135;
inline constexpr int kBlockSizeText = 136;
inline constexpr int kTextBytesText = 138;
inline constexpr int kMarkTextText = 139;
inline constexpr int kShortPolylinesText = 485;
inline constexpr int kNotFiniteNumberText = 545;
inline constexpr int kPolyfaceMeshesText = 142;

// Expansion limits: nesting deeper than this many levels, or an expansion that would make more
// curve items than this, refuses the read.
inline constexpr int kMaxBlockDepth = 64;
inline constexpr int64_t kMaxExpandedCurves = 5'000'000;
inline constexpr int kMlineText = 131;
inline constexpr int kHatchText = 132;
inline constexpr int kDataLengthText = 460;
inline constexpr int kDataWidthText = 461;
inline constexpr int kTooBigText = 462;

class DxfImporter : public FileFormatHandler {
public:
    // blackForeground: colour number 7 is black (dxf, dx1) or white (ddd).
    explicit DxfImporter(int32_t blackForeground = 1);

    // MaxCurveNumber of "FileFormatCfg_dxf".
    int LoadSettings() override;
    // 1 when the file holds a line "SECTION"; otherwise, and for binary DXF, the invalid-file
    // message and 0. 0 silently when the file cannot be read.
    int CheckFile() override;
    // Pre-scan without the size question, then the items' colours and bounds (the colours are
    // appended to those the summary holds); the items are not kept. 0 when the file cannot be read
    // or is damaged.
    int ReadInfo(ImportData* summary) override;
    // The entities with the tables of the last pre-scan; filter -1 takes every colour, any other
    // value is a COLORREF. 0 when the file cannot be read or is damaged (items untouched).
    int ReadItems(int filter, GeoEntityList& items) override;
    // Pre-scan, the entities, the size question, then the summary. 0 when the file cannot be
    // read, is damaged or the operator refuses an oversized drawing (items untouched).
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }
    int ShowOptions(GeoEntityList&, double*, double*, double*, double*) override { return 1; }

    // The layer's colour number for an entity without group 62: the first layer of that name
    // (without regard to case), 7 for a name not in the table; unchanged with an empty table.
    void LookupLayerColor(std::string_view layer, int32_t& colour) const;

    // Settings of section IMPORTFILE.
    double unitType = 0.0;
    double defaultPointSize = 1.0;
    int16_t pointKind = 0;
    double maxLength = 2000.0;
    double maxWidth = 2000.0;
    double maxHeight = 100.0;
    double boundPrecision = 0.5;
    int32_t computeBounds = 0;

    // What the last pre-scan found.
    double unitScale = 1.0;
    double pointSize = 1.2;
    int32_t pointMode = 0;
    DxfExtents extents;
    std::vector<DxfLayerEntry> layers;
    std::vector<DxfImageDef> imageDefs;
    std::vector<DxfTextStyle> styles;
    std::vector<std::unique_ptr<DxfBlock>> blocks;
    // $DWGCODEPAGE, for text that is not UTF-8.
    std::string codePage;
    DxfColorTable colourTable;

protected:
    // What an entity reader hands back: a curve, or an image item, with the colour number.
    // Why a reader left out an entity that its filter took, for the read's report.
    enum class LeftOut { Nothing, TooShort, PolyfaceMesh };
    struct EntityResult {
        std::unique_ptr<ge::Curve2d> curve;
        std::unique_ptr<GeoImageEntity> image;
        int32_t colour = 0;
        LeftOut leftOut = LeftOut::Nothing;
    };

    // Per read: the entities that are never imported and the rotated images, reported once.
    struct ReadNotes {
        int32_t mlines = 0;
        int32_t hatches = 0;
        int32_t rotatedImages = 0;
        int32_t mtexts = 0;
        int32_t unequalScales = 0;
        int32_t shortPolylines = 0;
        int32_t polyfaceMeshes = 0;

        void Count(LeftOut leftOut);
    };

    // The entity readers. `entity` holds the entity's pairs (for POLYLINE also its VERTEX and
    // SEQEND records); the filter is -1 or a colour number. True when the entity is taken.
    virtual bool ReadPointEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadLineEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadCircleEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadArcEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadEllipseEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadLwPolylineEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    // LWPOLYLINE under the main program's rules.
    bool ReadLwPolyline(DxfRecord entity, int32_t filter, EntityResult& result);
    // MTEXT under the main program's rules: its outlines, appended to `curves`; false when the
    // filter rejects it or it gives no outline.
    bool ReadMText(DxfRecord entity, int32_t filter, std::vector<std::unique_ptr<ge::Curve2d>>& curves,
                   int32_t& colour);
    virtual bool ReadPolylineEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadSplineEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    virtual bool ReadImageEntity(DxfRecord entity, int32_t filter, EntityResult& result, ReadNotes& notes);
    // A layer table entry and an image definition of the pre-scan.
    virtual void ReadLayerEntry(DxfRecord entry);
    virtual void ReadImageDef(DxfRecord definition);
    // A STYLE table entry; appended when its group 4 is there (groups after it are not read).
    virtual void ReadStyleEntry(DxfRecord entry);
    // The INSERT's fields; false when the filter rejects it.
    virtual bool ReadInsertEntity(DxfRecord entity, int32_t filter, DxfInsert& insert);
    // A TEXT as outline curves; false when the filter rejects it. DxfRefusal when its text is no
    // text or the mark-text object cannot be made.
    virtual bool ReadTextEntity(DxfRecord entity, int32_t filter, std::vector<std::unique_ptr<ge::Curve2d>>& curves,
                                int32_t& colour);
    // The text style of that name (trimmed, without regard to case); the default one otherwise.
    DxfTextStyle FindStyle(std::string_view name) const;
    // A DXF text value as UTF-8: \U+XXXX escapes, then UTF-8, the drawing's code page or CP936.
    // DxfRefusal when none of them decodes it.
    std::string DecodeText(const DxfPair& pair) const;

    // Group 62 or 8 of any entity: noted in the style, true when the pair was one of them.
    struct EntityStyle {
        int32_t colour = 0;
        bool ownColour = false;
        std::string_view layer;
    };
    static bool ReadStyleGroup(const DxfPair& pair, EntityStyle& style);
    // A group that an entity reader takes as a number into one of its values: a coordinate or
    // length, which must stay within 1e9 after the unit scale (kCoordinate), or any number. A value
    // whose group the entity lacks keeps what it held, so a reader's defaults are its own values.
    enum NumberKind { kCoordinate, kAnyNumber };
    struct NumberField {
        int32_t code;
        std::variant<std::optional<double>*, double*> value;
        NumberKind kind = kCoordinate;
    };
    using NumberFields = std::initializer_list<NumberField>;
    // Stores the pair's number in the field of its code; false when no field has that code.
    bool ReadNumberGroup(const DxfPair& pair, NumberFields fields) const;
    // Every entity reader's pass over its groups: colour and layer go into the style it answers, a
    // group of `fields` into its value (of two groups with one code the later counts), and each
    // other group after the entity's type to readGroup(pair), in the file's order.
    template <class ReadGroup>
    EntityStyle ReadEntityGroups(DxfRecord entity, NumberFields fields, ReadGroup&& readGroup) const {
        EntityStyle style;
        for (const DxfPair& pair : entity.subspan(1)) {
            if (!ReadStyleGroup(pair, style) && !ReadNumberGroup(pair, fields)) readGroup(pair);
        }
        return style;
    }
    EntityStyle ReadEntityGroups(DxfRecord entity, NumberFields fields) const {
        return ReadEntityGroups(entity, fields, [](const DxfPair&) {});
    }
    // Group 20 or 21 of a point list: the y of the point its x began. DxfDamage for a y before
    // any x.
    void ReadPointY(const DxfPair& pair, std::vector<ge::Point2d>& points) const;
    // The colour number after the layer lookup; false when the filter or a switched-off layer
    // rejects the entity.
    bool AcceptStyle(EntityStyle& style, int32_t filter) const;
    // A coordinate or length: a number that stays within 1e9 after the unit scale.
    double Coordinate(const DxfPair& pair) const;
    // Millimetres per drawing unit, after the unit scale to the unit wanted.
    double MillimetresPerUnit() const;

private:
    // The gap of a space as a share of the text height, for SHX [0] and TrueType [1] fonts: read
    // from the settings at the first text of a file that needs it, not at every text.
    std::optional<double> textSpaceScales_[2];
    // The mark-text object of each text, made from one kept unused per read (Default.ini read
    // once), or created anew when the class offers no such making.
    com::ComPtr<IUxDbMarkText> NewMarkText();
    void ForgetMarkTextMaker();
    com::ComPtr<IUxMarkTextService> markTextMaker_;
    bool markTextMakerAsked_ = false;
    struct DxfFile;
    struct LwPolylineRead;
    // The groups of an LWPOLYLINE, its count checked and seen from above.
    LwPolylineRead ReadLwPolylineGroups(DxfRecord entity) const;
    // The file at the reading path as pairs; nothing when it cannot be read. DxfDamage when it is
    // damaged.
    std::optional<DxfFile> LoadFile() const;
    void ScanHeader(const DxfFile& file, ImportData* summary);
    void ReadHeaderVariable(DxfRecord variable, ImportData* summary);
    // The entities of the ENTITIES section, scaled and analysed.
    GeoEntityList ReadEntities(const DxfFile& file, int32_t filter);
    // The file at filePath pre-scanned, then every entity; nothing when it cannot be read.
    std::optional<GeoEntityList> ScanAndReadAll(ImportData* summary);
    void ReadEntity(DxfRecord entity, int32_t filter, GeoEntityList& items, ReadNotes& notes,
                    std::vector<DxfInsert>& inserts);
    // Within 1e9 on both axes after the unit scale.
    bool WithinDrawing(const ge::Point2d& point) const;
    void AppendCurveItem(std::unique_ptr<ge::Curve2d> curve, int32_t colour, GeoEntityList& items) const;
    // The reader of a curve entity by its name; false for a name it does not know.
    bool ReadCurveEntity(DxfRecord entity, int32_t filter, EntityResult& result);
    // Appends the VERTEX records and the SEQEND that belong to the POLYLINE in `record`.
    static void GatherPolyline(DxfPairReader& reader, std::vector<DxfPair>& record);
    // BLOCK to ENDBLK: the members, read with the filter -1.
    void ReadBlock(DxfRecord header, DxfPairReader& reader);
    // Every insert of the pass as curve items with its block's colour. DxfRefusal for a block that
    // inserts itself, nesting deeper than kMaxBlockDepth or more than kMaxExpandedCurves curves.
    void ExpandInserts(const std::vector<DxfInsert>& inserts, GeoEntityList& items, ReadNotes& notes) const;
    void ScaleAndAnalyse(GeoEntityList& items) const;
    void ShowNotes(const ReadNotes& notes);
    void ReportDamage(const DxfDamage& damage);
    void ReportRefusal(const DxfRefusal& refusal);
    // What read() answers, or 0 with the damage or refusal reported.
    template <class Read>
    int ReportingFailures(Read&& read);
    // The header extents after the unit scale when usable: both corners given, finite, ordered
    // and within 1e9.
    std::optional<DxfBox> UsableExtents() const;
    // False when the drawing is larger than the maximum length or width and the operator says No.
    bool AcceptDrawingSize(const GeoEntityList& items) const;
    void Summarise(const GeoEntityList& items, ImportData& summary, bool useExtents) const;

    // What the pre-scan's block members noted, shown with the next entity pass.
    ReadNotes blockNotes_;
    std::string readingPath_;
    int32_t fileLength_ = -1;
};

}  // namespace kestrix
