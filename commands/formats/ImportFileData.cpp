/*
 * Runs the import command: the operator picks a file in a preview dialog, the items read there are
 * taken over, the file's handler may offer options on them, and the result is placed, put on
 * layers by colour and added to the drawing as one operation. Layer choice depends on a palette
 * that is reset at the start of each click and filled while items are added, so items must be
 * added before the file's layer tables are applied. Until the operation is recorded, a failure
 * takes back the entities added so far.
 */
#include "commands/formats/ImportFileData.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/DrillFilePreviewDlg.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/FilePreviewDlg.h"
#include "commands/formats/ProjectPreview.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "commands/formats/model/ImportFilter.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/OperationInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kOpenTitle = 108;
constexpr int kNoReaderText = 541;
constexpr int kNothingReadText = 542;
constexpr int kImportFailedText = 543;
constexpr LONG kLaserOriginLayerCode = -100;
constexpr int32_t kFarthestColour = 195075;  // 3 × 255²

std::string Setting(const char* section, const char* key, const char* fallback) {
    return LibrarySettings().ReadProfileString(section, key, fallback);
}
int32_t IntSetting(const char* section, const char* key, const char* fallback) {
    return shell::ParseInt(Setting(section, key, fallback));
}
double DoubleSetting(const char* section, const char* key, const char* fallback) {
    return shell::ParseDouble(Setting(section, key, fallback));
}

// The squared distance over the three low bytes, so the order of the channels does not matter.
// Pure 0x0000FF against 0x00FF00 gives 255² + 255² = 130050.
int32_t ColourDistance(int32_t a, int32_t b) {
    const auto channel = [](int32_t c, int shift) { return (c >> shift) & 0xFF; };
    int32_t sum = 0;
    for (int shift : {0, 8, 16}) {
        const int32_t d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

com::ComPtr<IUxSymbol> SymbolOf(IUxLayer* layer) {
    com::ComPtr<IUxSymbol> symbol;
    Call(layer, &IUxLayer::get_Symbol, symbol.Put());
    return symbol;
}

int32_t LineColourOf(IUxLayer* layer) {
    OLE_COLOR colour = 0;
    Call(SymbolOf(layer), &IUxSymbol::get_LineColor, &colour);
    return static_cast<int32_t>(colour);
}

// The layers keep the order of the layer table, which decides ties in FindLayerByColour and which
// empty layer a palette index takes first.
std::vector<com::ComPtr<IUxLayer>> FeatureLayers(IZvApplication* app) {
    com::ComPtr<ILayerObjectTable> table;
    Call(MapOf(app), &IUxMap::get_LayerTable, table.Put());
    LONG count = 0;
    Call(table, &ILayerObjectTable::GetCount, &count);
    std::vector<com::ComPtr<IUxLayer>> layers;
    for (LONG k = 0; k < count; ++k) {
        com::ComPtr<IUxLayer> layer;
        Call(table, &ILayerObjectTable::GetLayer, k, layer.Put());
        if (layer && FlagsOf(layer.Get()).type == UxFeatureLayer) layers.push_back(std::move(layer));
    }
    return layers;
}

// COM promises a stable pointer for IUnknown alone; two other interface pointers to one object may
// differ, so both are asked for IUnknown before comparing. Two null pointers count as the same.
bool SameObject(IUnknown* a, IUnknown* b) {
    com::ComPtr<IUnknown> ia, ib;
    if (a) a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ia.Put()));
    if (b) b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ib.Put()));
    return ia.Get() == ib.Get();
}

// Gives the entity an attribute object first when it has none, then sets the item's parameters by
// key and value; the group read with them is not passed on.
void CopyAttributes(IUxDbEntity* entity, const GeoEntity& item) {
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    if (!attributes) {
        attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
        Call(entity, &IUxDbEntity::put_UxAttribute, attributes.Get());
    }
    std::string group, key, value;
    for (int32_t k = 0; k < item.GetParamCount(); ++k) {
        item.GetParamAt(k, group, key, value);
        Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(key).Get(), com::Bstr::FromUtf8(value).Get());
    }
}

// The signed area of the curve's densified outline, positive for counter-clockwise.
double TurningArea(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2dArray> array;
    Call(curve, &IUxGeCurve2d::Densify, 0.2, VARIANT_TRUE, array.Put());
    if (!array) return 0.0;
    LONG count = 0;
    Call(array, &IUxGePoint2dArray::GetCount, &count);
    std::vector<ge::Point2d> points(static_cast<size_t>(count));
    for (LONG k = 0; k < count; ++k) Call(array, &IUxGePoint2dArray::GetAtXY, k, &points[k].x, &points[k].y);
    // Repeating the first point closes the outline. Without the closing edge the sum would change
    // with the curve's position, not just with its sense of turning.
    if (points.size() > 2) points.push_back(points.front());
    double area = 0.0;
    // Each edge adds its rise times its mean x. The square (0,0), (1,0), (1,1), (0,1) gets 1 from
    // its right edge and 0 from the others, so +1 for counter-clockwise. Writing k + 1 < size also
    // keeps an empty array from wrapping below zero.
    for (size_t k = 0; k + 1 < points.size(); ++k)
        area += (points[k + 1].y - points[k].y) * (points[k].x + points[k + 1].x) / 2;
    return area;
}

// What an import has added so far, taken back when it cannot finish.
struct AddedEntities {
    // A guard whose destructor removes the listed entities unless finished was set. It must be
    // declared before the first entity is added, and each id must be listed as soon as the drawing
    // has given it.
    IZvApplication* app;
    std::vector<LONG> ids;
    bool finished = false;

    ~AddedEntities() {
        if (finished || ids.empty()) return;
        // This destructor can run while an exception is already unwinding, and a second one
        // leaving it would end the program.
        try {
            const auto shapes = ShapeTableOf(app);
            const auto selection = SelectionOf(app);
            for (LONG id : ids) {
                // The id leaves the selection first, so the selection does not go on naming an
                // entity that the table has dropped.
                selection->Remove(id);
                shapes->Remove(id);
            }
        } catch (...) {
            // The error that ended the import is the one reported.
        }
    }
};

}  // namespace

// Positions 1 to 9 run row by row from the top left to the bottom right, with y pointing up; any
// other value gives the lower left corner, like 7. In a box of x 0 to 10 and y 0 to 20, position 6
// is (10, 10).
ge::Point2d StopPositionAnchor(int32_t stopPosition, double xmin, double xmax, double ymin, double ymax) {
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    switch (stopPosition) {
    case 1:
        return {xmin, ymax};
    case 2:
        return {cx, ymax};
    case 3:
        return {xmax, ymax};
    case 4:
        return {xmin, cy};
    case 5:
        return {cx, cy};
    case 6:
        return {xmax, cy};
    case 7:
        return {xmin, ymin};
    case 8:
        return {cx, ymin};
    case 9:
        return {xmax, ymin};
    default:
        return {xmin, ymin};
    }
}

// Makes the curve run the wanted way and answers 1 when it had to be reversed, else 0. Polylines,
// composites and Béziers are judged by the sign of their area, circular and elliptic arcs by their
// own flag; other kinds are left alone.
int32_t SetCurveDirection(IUxGeCurve2d* curve, int32_t clockwise) {
    const UXGEOTYPE kind = KindOf(curve);
    bool reverse = false;
    if (kind == UxPolyline2dType || kind == UxCompositeCurve2dType || kind == UxBezierCurve2dType) {
        const double area = TurningArea(curve);
        // An area of -4 means clockwise: it is reversed when clockwise is 0 and kept otherwise. An
        // area of exactly 0 has no direction and is kept.
        reverse = (area < 0 && !clockwise) || (area > 0 && clockwise);
    } else if (kind == UxCircArc2dType || kind == UxEllipArc2dType) {
        VARIANT_BOOL arcClockwise = VARIANT_FALSE;
        if (kind == UxCircArc2dType)
            Call(As<IUxGeCircArc2d>(curve), &IUxGeCircArc2d::get_isClockWise, &arcClockwise);
        else
            Call(As<IUxGeEllipArc2d>(curve), &IUxGeEllipArc2d::get_isClockWise, &arcClockwise);
        // Both sides are reduced to true or false first, because VARIANT_TRUE is -1 while the
        // setting may be any nonzero number.
        reverse = (arcClockwise != VARIANT_FALSE) != (clockwise != 0);
    }
    if (!reverse) return 0;
    Call(curve, &IUxGeCurve2d::reverseParam);
    return 1;
}

// These settings are read once, when the object is made; the placement, direction and arc settings
// are read afresh by each import. With the fallback tolerance of 0.0, curves are not joined even
// if NeedSuckPoint is on.
ImportFileData::ImportFileData() {
    previewMode = IntSetting("IMPORTFILE", "PREFILEMODE", "0");
    suckPoints = IntSetting("IMPORTFILE", "NeedSuckPoint", "0");
    suckTolerance = DoubleSetting("IMPORTFILE", "SuckPointTol", "0.0");
    smallestPointSize = DoubleSetting("IMPORTFILE", "ShowMinPointSize", "0.0");
    largestPointSize = DoubleSetting("IMPORTFILE", "ShowMaxPointSize", "100.0");
    ResetPalette();
}

// Zero or a negative value is stored as 1, while the extern formats below are stored as given.
HRESULT ImportFileData::SetSupportFileFormat(LONG nFormats) {
    supportedFormats = nFormats <= 0 ? 1 : nFormats;
    return S_OK;
}

HRESULT ImportFileData::SetSupportExternFileFormat(LONG nFormats) {
    externFormats = nFormats;
    return S_OK;
}

// Takes effect at the next click: 0 opens the plain preview dialog, any other value the drill one.
HRESULT ImportFileData::SetPreviewMode(LONG nMode) {
    previewMode = nMode;
    return S_OK;
}

// Finds the feature layer whose line colour is nearest to the colour. A negative colour is a
// palette index, so -5 means index 5, and is first turned into the colour recorded for that index.
// The answer is null for an index beyond the palette or when no layer is near enough.
com::ComPtr<IUxLayer> ImportFileData::FindLayerByColour(int32_t colour) {
    IZvApplication* app = application_.Get();
    const auto layers = FeatureLayers(app);
    if (colour < 0) {
        // Widened before negating, because the smallest 32-bit integer has no positive counterpart
        // in 32 bits.
        const int64_t index = -static_cast<int64_t>(colour);
        // The palette has 254 entries; an index beyond it names no layer.
        if (index < 1 || index > 254) return nullptr;
        int32_t& recorded = palette_[static_cast<size_t>(index)];
        // The first use of an index claims the first feature layer that holds no entity and
        // records its line colour. Later items with that index reuse the record; searching again
        // would pass over the layer, since it is no longer empty once the first item lies on it.
        if (recorded == -1) {
            const auto shapes = ShapeTableOf(app);
            const IdList order = DrawingOrder(SystemTableOf(app).Get());
            for (const auto& layer : layers) {
                bool empty = true;
                for (LONG id : order) {
                    const auto entity = FindEntity(shapes.Get(), id);
                    const auto on = entity ? LayerOf(entity.Get()) : nullptr;
                    if (on && SameObject(on.Get(), layer.Get())) {
                        empty = false;
                        break;
                    }
                }
                if (empty) {
                    recorded = LineColourOf(layer.Get());
                    break;
                }
            }
        }
        // When no layer was empty the record is still -1. Its three low bytes are all 255, so the
        // search below then compares as for white, and the next item with this index looks for an
        // empty layer again.
        colour = recorded;
    }
    com::ComPtr<IUxLayer> best;
    // The search starts at the largest possible distance and accepts only smaller ones, so black
    // never matches white, and of equally near layers the first in the table wins.
    int32_t bestDistance = kFarthestColour;
    for (const auto& layer : layers) {
        const int32_t distance = ColourDistance(colour, LineColourOf(layer.Get()));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = layer;
        }
    }
    return best;
}

// Works out how far the data must move. Mode 1 puts the box's centre on the background's centre,
// mode 2 puts the chosen anchor of the box on the laser origin, and any other mode leaves the
// offsets at zero.
PlacementOffsets ImportFileData::Placement(int32_t centreData, double xmin, double xmax, double ymin, double ymax) {
    IZvApplication* app = application_.Get();
    PlacementOffsets offsets;
    // A box that took in nothing (no item with bounds) places nothing: its reset corners would
    // send the data kilometres away. The data stays where the file puts it.
    if (xmin > xmax || ymin > ymax) return offsets;
    if (centreData == 1) {
        com::ComPtr<IBackGround> table;
        Call(ViewOf(app), &IUxView::GetBackGround, table.Put());
        double ox = 0, oy = 0;
        LONG width = 0, height = 0;
        VARIANT_BOOL centred = VARIANT_FALSE;
        Call(table, &IBackGround::GetOrignPosition, &ox, &oy);
        Call(table, &IBackGround::get_BackWidth, &width);
        Call(table, &IBackGround::get_BackHeight, &height);
        Call(table, &IBackGround::get_IsCenterCoordinate, &centred);
        offsets.dx = ox - (xmin + xmax) / 2;
        offsets.dy = oy - (ymin + ymax) / 2;
        // When the origin is not the centre of the background, half its size is added to reach the
        // centre. With origin 0, width 100 and a box from 10 to 30, dx is 0 - 20 + 50 = 30, which
        // brings the box's centre to 50. Dividing by 2.0 keeps the half of an odd width.
        if (centred == VARIANT_FALSE) {
            offsets.dx += width / 2.0;
            offsets.dy += height / 2.0;
        }
    } else if (centreData == 2) {
        const int32_t stop = IntSetting("TechnicsOrign", "StopPosition", "1");
        const auto shapes = ShapeTableOf(app);
        for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
            const auto entity = FindEntity(shapes.Get(), id);
            const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
            // The laser origin is an entity on the system layer with code -100. The first entity
            // found on that layer settles the matter, whether or not it is a point.
            if (!layer || FlagsOf(layer.Get()).type != UxSystemLayer) continue;
            LONG code = 0;
            Call(layer, &IUxLayer::get_LayerCode, &code);
            if (code != kLaserOriginLayerCode) continue;
            com::ComPtr<IUxGeEntity2d> geometry;
            Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
            const auto point = geometry ? geometry.As<IUxGePoint2d>() : nullptr;
            // Without a laser origin the data stays where it is.
            if (!point) break;
            const ge::Point2d origin = Coordinates(point.Get());
            const ge::Point2d anchor = StopPositionAnchor(stop, xmin, xmax, ymin, ymax);
            // With stop position 1, a box of x 0 to 10 and y 0 to 20 has its anchor at (0, 20). A
            // laser origin at (100, 50) then gives dx = 100 and dy = 30.
            offsets.dx = origin.x - anchor.x;
            offsets.dy = origin.y - anchor.y;
            break;
        }
    }
    return offsets;
}

namespace {

// A file whose kind no reader takes, or whose reader found nothing in it.
void ReportUnreadFile(const std::string& path) {
    // The kind is judged by the extension table, so a listed extension counts as known even if its
    // reader is not built yet.
    const bool known = SelectFormatHandler(path).kind != FormatHandlerKind::None || IsProjectFile(path);
    ShowImportMessage(known ? kNothingReadText : kNoReaderText, path);
}

}  // namespace

HRESULT ImportFileData::OnClickBody() {
    // Colours recorded for palette indexes in an earlier import must not carry over, because the
    // layers that were empty then may be in use now.
    ResetPalette();
    if (!application_) return S_OK;
    const QString filter = QString::fromStdString(BuildImportFilter(supportedFormats, externFormats));
    std::unique_ptr<CFilePreviewDlg> chooser;
    if (previewMode == 0)
        chooser = std::make_unique<CFilePreviewDlg>(true, QString(), QString(), 1, filter);
    else
        chooser = std::make_unique<CDrillFilePreviewDlg>(true, QString(), QString(), 1, filter);
    CFilePreviewDlg& dialog = *chooser;
    dialog.title = LibraryString(kOpenTitle);
    dialog.hostApplication = application_;
    if (dialog.DoModal() != IDOK) return S_OK;

    const std::string path = dialog.PathName();
    if (path.empty()) return S_OK;
    // The preview has read the file already unless it was too large or never shown.
    dialog.LoadPreview(path, true);
    // Must be worked out before ShowDeferredPrompts, which empties the list of prompts; asked
    // afterwards, a reader that had spoken would seem silent and the operator would get a second
    // message.
    const bool readerSpoke = !dialog.deferredPrompts.empty() || dialog.problemsShown;
    // A No or Cancel to any of the reader's questions calls the import off before anything in the
    // drawing has changed.
    if (!dialog.ShowDeferredPrompts()) {
        dialog.ClearPreview();
        return S_OK;
    }
    GeoEntityList items = std::move(dialog.items);
    dialog.items.clear();
    std::unique_ptr<ImportData> summary = std::move(dialog.importData);
    // The dialog lives until this method returns, and its destructor calls ClearPreview, which
    // resets importData without a null test. It therefore needs a new object in place of the one
    // taken.
    dialog.importData = std::make_unique<ImportData>();
    const double xmin = dialog.xmin, xmax = dialog.xmax, ymin = dialog.ymin, ymax = dialog.ymax;

    // Frees the items on each way out from here, including an exception from ImportItems.
    struct Cleanup {
        GeoEntityList& items;
        ~Cleanup() { FreeGeoEntityList(items); }
    } cleanup{items};
    if (items.empty()) {
        // A name typed into the dialog may be of any kind: a file that gives nothing is said so,
        // unless its reader has said why already.
        if (!readerSpoke) ReportUnreadFile(path);
        return S_OK;
    }

    FileFormatFactory factory;
    // This second handler serves the options step alone; the items are those the dialog read. A
    // project file read just for its picture has no handler and ends here, with nothing imported.
    if (!factory.CreateHandler(path)) {
        factory.Release();
        return S_OK;
    }
    // The options may change the box and the items, so copies are passed in, placement uses the
    // changed values, and the list is tested for emptiness again afterwards.
    double x1 = xmin, x2 = xmax, y1 = ymin, y2 = ymax;
    factory.ShowOptions(&items, &x1, &x2, &y1, &y2);
    factory.Release();
    if (items.empty()) return S_OK;
    try {
        ImportItems(items, *summary, x1, x2, y1, y2);
    } catch (const com::ComError& error) {
        // The operator hears which file failed and why, in words, not only a result code.
        const std::string reason =
            error.Description().empty() ? com::DescribeResult(error.Result()) : error.Description();
        throw com::ComError(error.Result(), error.InterfaceId(),
                            LibraryString(kImportFailedText) + " " + path + "\n" + reason);
    }
    return S_OK;
}

// Adds the items in file order, then applies the tables to their layers, records the operation and
// fits the view. The box must be that of the items as they stand, since the one offset pair worked
// out from it moves them all and so keeps their positions to each other.
void ImportFileData::ImportItems(GeoEntityList& items, ImportData& summary, double xmin, double xmax, double ymin,
                                 double ymax) {
    IZvApplication* app = application_.Get();
    const PlacementOffsets offsets = Placement(IntSetting("IMPORTFILE", "CENTERDATA", "1"), xmin, xmax, ymin, ymax);
    const int32_t supportArc = IntSetting("GEOMETRY", "SupportARC", "1");
    const int32_t machineEngrave = IntSetting("TechcisMode", "SupportMachineEngrave", "0");
    const auto shapes = ShapeTableOf(app);
    const auto selection = SelectionOf(app);
    // Comes before Clear because it is handed the selection, which must still hold the entities
    // concerned. Clearing then leaves the selection to the imported entities, which the view fit
    // at the end relies on.
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
    const int32_t adjust = IntSetting("IMPORTFILE", "AdjustDirect", "0");
    const int32_t clockwise = IntSetting("IMPORTFILE", "clockwise", "1");
    // Created before the first entity, so that a failure here leaves nothing to take back.
    const auto operation = CreateCoreObject<ICreateObjectOperation>(CLSID_CreateObjectOperation);

    AddedEntities added{app, {}};
    const auto add = [&](IUxDbEntity* entity) {
        LONG id = -1;
        Call(shapes, &IUxDbObjectTable::Add, entity, &id);
        // Listed before the selection call, so the guard also removes an entity that the selection
        // could not take.
        added.ids.push_back(id);
        Call(selection, &ISelection::Add, id);
    };
    // Geometry and layer are set before the entity joins the drawing. The technics data is
    // initialised after that, and the file's attributes are copied last.
    const auto addGeometry = [&](const com::ComPtr<IUxGeEntity2d>& geometry, const GeoEntity& item) {
        auto entity = CreateCoreObject<IUxDbEntity>(machineEngrave ? CLSID_UxDbMachineEngrave : CLSID_UxDbGraphics);
        Call(entity, &IUxDbEntity::put_Geometry, geometry.Get());
        Call(entity, &IUxDbEntity::put_Layer, FindLayerByColour(item.colourKey).Get());
        add(entity.Get());
        Call(QueryCore<ITechnicsProp>(entity), &ITechnicsProp::InitTechnicsData);
        CopyAttributes(entity.Get(), item);
    };

    for (const auto& item : items) {
        if (!item) continue;
        switch (item->itemKind) {
        case kGeoCurveItem: {
            const auto core = AcGeCurveToCore(static_cast<const GeoCurveEntity*>(item.get()), supportArc);
            if (!core) break;
            // A drill file's hole is a point: it has no direction to turn and nothing to join.
            if (core.As<IUxGePoint2d>()) {
                Call(core, &IUxGeEntity2d::Move, offsets.dx, offsets.dy);
                addGeometry(core, *item);
                break;
            }
            const auto curve = QueryCore<IUxGeCurve2d>(core);
            if (adjust) SetCurveDirection(curve.Get(), clockwise);
            Call(curve, &IUxGeEntity2d::Move, offsets.dx, offsets.dy);
            if (KindOf(curve.Get()) == UxCompositeCurve2dType)
                NormalizeComposite(As<IUxGeCompositeCurve2d>(curve.Get()).Get());
            // Runs after the move, on the curve's final coordinates, and needs both the switch and
            // a tolerance above zero.
            if (suckPoints && suckTolerance > 0.0) CombineImportedCurves(curve.Get(), suckTolerance);
            addGeometry(QueryCore<IUxGeEntity2d>(curve), *item);
            break;
        }
        case kGeoImageItem: {
            // An image has its box as geometry, so the offsets are added to the corners directly
            // instead of moving a curve. Direction and joining do not apply to it.
            auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
            Call(bound, &IUxGeBound2d::set, item->xMin + offsets.dx, item->xMax + offsets.dx, item->yMin + offsets.dy,
                 item->yMax + offsets.dy);
            auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbImage);
            Call(entity, &IUxDbEntity::put_Geometry, QueryCore<IUxGeEntity2d>(bound).Get());
            Call(entity, &IUxDbEntity::put_Layer, FindLayerByColour(item->colourKey).Get());
            add(entity.Get());
            Call(QueryCore<IUxDbImage>(entity), &IUxDbImage::put_ImagePath,
                 com::Bstr::FromUtf8(static_cast<const GeoImageEntity&>(*item).imageFile).Get());
            break;
        }
        case kGeoVertexListItem: {
            const auto curve = ConvertVertexListToCurve(static_cast<const GeoVertexListEntity&>(*item));
            if (!curve) break;
            // Vertex lists are turned and moved like curves, but are neither normalised as
            // composites nor joined.
            if (adjust) SetCurveDirection(curve.Get(), clockwise);
            Call(curve, &IUxGeEntity2d::Move, offsets.dx, offsets.dy);
            addGeometry(QueryCore<IUxGeEntity2d>(curve), *item);
            break;
        }
        case kGeoObjectItem: {
            const auto& source = static_cast<const GeoObjectEntity&>(*item).dbEntity;
            if (!source) break;
            com::ComPtr<IClone> copy;
            // A clone goes into the drawing, so the source object stays with the item and freeing
            // the list does not touch what was imported. Unlike new geometry, the clone does not
            // have its technics data initialised.
            Call(QueryCore<IClone>(source), &IClone::Clone, copy.Put());
            const auto entity = QueryCore<IUxDbEntity>(copy);
            Call(entity, &IUxDbEntity::put_Layer, FindLayerByColour(item->colourKey).Get());
            Call(entity, &IUxDbEntity::Move, offsets.dx, offsets.dy);
            add(entity.Get());
            CopyAttributes(entity.Get(), *item);
            break;
        }
        default:
            break;
        }
    }

    // Follows the items on purpose: a table with a palette index then finds the colour its items
    // recorded. Run first, it would claim an empty layer itself.
    for (const auto& table : summary.tables) {
        // A table whose colour finds no layer has nothing to give its attributes to.
        const auto layer = FindLayerByColour(table->colour);
        if (!layer) continue;
        double radius = shell::ParseDouble(table->GetValue("LAYER", "MACHINE_TOOL_RADIUS", "0"));
        // The radius is held between the two point sizes. With limits 0.2 and 100, a radius of
        // 0.05 becomes 0.2 and 250 becomes 100. A missing radius counts as 0, and if the lower
        // limit is 0 too, the symbols keep their size.
        if (radius < smallestPointSize) radius = smallestPointSize;
        if (radius > largestPointSize) radius = largestPointSize;
        if (radius > 0.0) {
            // The normal and the selected symbol get the same size, so a point is not drawn at
            // another size when selected.
            for (auto get : {&IUxLayer::get_Symbol, &IUxLayer::get_SelSymbol}) {
                com::ComPtr<IUxSymbol> symbol;
                Call(layer, get, symbol.Put());
                Call(symbol, &IUxSymbol::put_PointSize, radius);
                Call(symbol, &IUxSymbol::put_IsRefrenceScale, VARIANT_TRUE);
            }
        }
        com::ComPtr<IExternAttrib> attributes;
        Call(layer, &IUxLayer::get_UxAttribute, attributes.Put());
        if (!attributes) {
            attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
            Call(layer, &IUxLayer::put_UxAttribute, attributes.Get());
        }
        for (const AttribEntry& entry : table->entries)
            Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(entry.key).Get(),
                 com::Bstr::FromUtf8(entry.value).Get());
    }

    if (!added.ids.empty()) {
        const auto list = NewIdList(added.ids);
        Call(operation, &ICreateObjectOperation::SetRefObjects, list.Get());
        const auto record = QueryCore<IOperation>(operation);
        Call(record, &IOperation::InitOperation, app);
        Call(record, &IOperation::Do);
        // Set once the operation is done, because from then on it refers to these entities by id.
        // An error in the event below must no longer remove them.
        added.finished = true;
        FireElementEvent(app, list.Get(), ChangeType_NewGeo);
    }
    added.finished = true;

    com::ComPtr<IUxGeBound2d> bound;
    Call(selection, &ISelection::GetBound, bound.Put());
    if (bound) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        Call(bound, &IUxGeBound2d::get, &x1, &x2, &y1, &y2);
        // The view takes in the new entities with a margin of 3 on each side: x from 0 to 100
        // shows -3 to 103. Without a bound the view stays as it is.
        Call(TransformationOf(app), &IDisplayTransformation::SetVisibleBounds, x1 - 3.0, x2 + 3.0, y1 - 3.0, y2 + 3.0);
        Call(ViewOf(app), &IUxView::Refresh);
    }
}

}  // namespace kestrix
