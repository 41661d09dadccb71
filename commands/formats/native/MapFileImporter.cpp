/*
 * Turns the entities of the open drawing into items and sums them up for the import. ReadInfo
 * walks the drawing only to count entities and build attribute tables; ReadItems walks it to
 * convert them, and Import calls ReadItems and derives its summary from the resulting list. Both
 * summaries finally take in the bound of the map. The two walks filter differently: ReadInfo skips
 * hidden and locked layers, ReadItems does not.
 */
#include "commands/formats/native/MapFileImporter.h"

#include <algorithm>
#include <filesystem>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/model/DrawingItems.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/BoundInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/DataFolder.h"

namespace kestrix {

namespace {

constexpr double kStep = kDrawingItemStep;
// The extremes start inverted, the maximum below the minimum, so that merging a bound can pull
// them apart; without a map bound they stay inverted.
constexpr double kResetMaximum = -1000000.0;
constexpr double kResetMinimum = 10000000.0;

// A machine engraving is judged by what it converts to, other entities by their type. Whatever is
// neither an image nor point geometry, an entity without geometry included, counts as "LINE".
std::string GeometryKind(IUxDbEntity* entity) {
    if (IsMachineEngrave(entity)) {
        GeoEntityList items;
        ConvertMachineEngraveToGeoEntities(items, entity, kStep);
        bool point = false;
        for (const auto& item : items) {
            const auto* curve = dynamic_cast<const GeoCurveEntity*>(item.get());
            const auto* polyline = curve ? dynamic_cast<const ge::Polyline2d*>(curve->geoCurve.get()) : nullptr;
            // One polyline with a single fit point among the converted items is enough to make the
            // whole engraving a point.
            point = point || (polyline && polyline->numFitPoints() == 1);
        }
        FreeGeoEntityList(items);
        return point ? "POINT" : "LINE";
    }
    UXDBTYPE type{};
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type == UxDbImageType) return "IMAGE";
    if (type != UxDbGeometryType) return "LINE";
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    UXGEOTYPE kind{};
    if (geometry) Call(geometry, &IUxGeEntity2d::get_type, &kind);
    return geometry && kind == UxPointEnt2dType ? "POINT" : "LINE";
}

// The layer supplies the attributes, but the geometry kind comes from one entity alone, the one at
// which the walk first met this colour.
std::unique_ptr<AttribTable> LayerTable(IUxLayer* layer, int32_t colour, IUxDbEntity* first) {
    auto table = std::make_unique<AttribTable>();
    table->colour = colour;
    com::ComPtr<IExternAttrib> attributes;
    Call(layer, &IUxLayer::get_UxAttribute, attributes.Put());
    LONG count = 0;
    if (attributes) Call(attributes, &IExternAttrib::get_Count, &count);
    for (LONG i = 0; i < count; ++i) {
        com::Bstr name, value;
        Call(attributes, &IExternAttrib::GetAttrib, i, name.Out(), value.Out());
        table->SetValue("LAYER", name.Utf8(), value.Utf8());
    }
    table->SetValue("LAYER", "GEO_TYPE", GeometryKind(first));
    return table;
}

void WidenToMap(IZvApplication* application, ImportData& summary) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(MapOf(application), &IUxMap::GetBound, bound.Put());
    // The summary is only ever widened: an xmax of 100 becomes 250 when the map reaches 250 and
    // stays 100 when it reaches 80. Without a bound it is left as it is.
    if (!bound) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get_XMin, &xMin);
    Call(bound, &IUxGeBound2d::get_XMax, &xMax);
    Call(bound, &IUxGeBound2d::get_YMin, &yMin);
    Call(bound, &IUxGeBound2d::get_YMax, &yMax);
    summary.xmax = std::max(summary.xmax, xMax), summary.ymax = std::max(summary.ymax, yMax);
    summary.xmin = std::min(summary.xmin, xMin), summary.ymin = std::min(summary.ymin, yMin);
}

// Where the pictures of this drawing go: the private temporary folder, under the work's name.
std::string PictureSource(const std::string& filePath) {
    return (win::ProcessTempFolder() / std::filesystem::path(filePath).filename()).string();
}

}  // namespace

MapFileImporter::MapFileImporter() {
    formatName = "map";
    maxCurveNumber = 1500;
}

// Keeps the application: it is what this handler reads.
int MapFileImporter::LoadSettings() {
    LoadMaxCurveNumber();
    return 1;
}

int MapFileImporter::ReadInfo(ImportData* summary) {
    summary->Reset();
    summary->itemCount = 0;
    WalkDrawing(application.Get(), [&](LONG, IUxDbEntity* entity, IUxLayer* layer, int32_t) {
        const LayerFlags flags = FlagsOf(layer);
        // Returning from the visitor skips this one entity; the walk goes on.
        if (!flags.visible || flags.locked || flags.type != UxFeatureLayer) return;
        // Counted before the search for the colour, which returns early when the table exists. A
        // group or an array counts as one here, whereas Import counts the items made from it.
        ++summary->itemCount;
        const int32_t colour = LayerLineColour(layer);
        // Layers of the same colour share one table, which keeps the attributes of the layer met
        // first.
        for (const auto& table : summary->tables) {
            if (table->colour == colour) return;
        }
        summary->tables.push_back(LayerTable(layer, colour, entity));
    });
    WidenToMap(application.Get(), *summary);
    return 1;
}

int MapFileImporter::ReadItems(int mode, GeoEntityList& items) {
    FreeGeoEntityList(items);
    // A drawing past the bound of copies is refused whole, with what takes it there: a job is
    // never cut from part of its copies.
    if (const auto map = application ? MapOf(application.Get()) : nullptr) {
        // The count comes before the walk, so a refusal leaves the list empty rather than partly
        // filled.
        const ux::DrawingCopies counted = ux::CountDrawingCopies(map.Get());
        if (counted.Past())
            throw com::ComError(E_INVALIDARG, IID_IUxMap, ux::DrawingCopiesRefusal(counted, LibraryString));
    }
    // Null when option is zero, which switches off the selection test below.
    const auto selection = option ? SelectionOf(application.Get()) : nullptr;
    WalkDrawing(application.Get(), [&](LONG id, IUxDbEntity* entity, IUxLayer* layer, int32_t index) {
        if (FlagsOf(layer).type != UxFeatureLayer) return;
        const int32_t colour = LayerLineColour(layer);
        // Mode -1 takes all colours; any other value is itself the one layer colour to read.
        if (mode != -1 && mode != colour) return;
        if (selection) {
            VARIANT_BOOL selected = VARIANT_FALSE;
            Call(selection, &ISelection::IsSelected, id, &selected);
            if (selected == VARIANT_FALSE) return;
        }
        UXDBTYPE type{};
        Call(entity, &IUxDbEntity::get_type, &type);
        // Every array is output as the view draws it: each copy once.
        if (type == UxDbGroupType && !IsMachineEngrave(entity)) {
            // A group's items go straight into the list, with the colour and id handed to the
            // converter, so the stamping and array steps below are not run for it.
            ConvertGroupToGeoEntities(items, entity, colour, id, PictureSource(filePath), 0.0, 0.0, 1);
            return;
        }
        // The items of one entity are gathered apart from the result, because the array step needs
        // them as the pattern to place at each cell.
        GeoEntityList made;
        ConvertDrawingEntity(entity, index, PictureSource(filePath), made);
        for (auto& item : made) {
            if (!item) continue;
            // Colour and entity record are set before the array step, so the pattern it works from
            // already carries them.
            item->colourKey = colour;
            EntityRecordWriter(entity, *item, id);
        }
        AppendAtArrayCells(items, made, ArrayLayoutOf(entity, true), 0.0, 0.0);
    });
    return 1;
}

int MapFileImporter::Import(ImportData* summary, GeoEntityList& items) {
    // This must come first, since the item count and the colours below are taken from the filled
    // list. An error raised here leaves the summary untouched.
    ReadItems(-1, items);
    summary->colours.clear();
    summary->xmax = summary->ymax = kResetMaximum;
    summary->xmin = summary->ymin = kResetMinimum;
    summary->fileLength = 0;
    summary->itemCount = static_cast<int32_t>(items.size());
    // Walking backwards lists the colours by their last appearance, latest first: items coloured
    // 1, 2, 1, 3 give 3, 1, 2.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (std::find(summary->colours.begin(), summary->colours.end(), (*it)->colourKey) == summary->colours.end())
            summary->colours.push_back((*it)->colourKey);
    }
    // The bounds come from the map as a whole, even when only selected entities were read.
    WidenToMap(application.Get(), *summary);
    return 1;
}

}  // namespace kestrix
