/*
 * Reads a project file by loading it into a private application and walking the drawing found
 * there. ReadInfo and ReadItems first test that the file opens, then pass a visitor to
 * WalkFileDrawing, which loads the drawing, visits its entities and afterwards makes the caller's
 * application current again. ReadInfo gathers count, colours and bounds; ReadItems converts the
 * entities and gives each item its bounds and colour.
 */
#include "commands/formats/native/NativeDrawingImporter.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/model/DrawingItems.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

struct EntityBox {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The entity's bound; nothing when it has none.
std::optional<EntityBox> BoundOfEntity(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    if (!bound) return std::nullopt;
    EntityBox box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// Separates a file that cannot be opened, answered with 0 by the readers, from one that opens but
// cannot be loaded, which raises an error.
bool CanOpenForReading(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

// The SHX outline service of the caller's application, lent to the private one.
void LendShxService(IZvApplication* from, IZvApplication* to) {
    // Lending is optional: the results of these calls are not checked, and a missing environment
    // or service just means that nothing is lent.
    if (!from) return;
    com::ComPtr<ISystemEnvironment> source, target;
    from->GetSystemEnvironment(source.Put());
    to->GetSystemEnvironment(target.Put());
    com::ComPtr<IUxExternObj> service;
    if (source) source->get_ExternShxCalObj(service.Put());
    if (target && service) target->put_ExternShxCalObj(service.Get());
}

}  // namespace

NativeDrawingImporter::NativeDrawingImporter() {
    formatName = "UXP";
    maxCurveNumber = 1500;
}

int NativeDrawingImporter::LoadSettings() {
    LoadMaxCurveNumber();
    return 1;
}

com::ComPtr<IZvApplication> NativeDrawingImporter::ReadDrawing() const {
    auto drawing = CreateCoreObject<IZvApplication>(CLSID_ZvApplication);
    // Lent before the read, so that the service is already in place while the file is being
    // loaded.
    LendShxService(application.Get(), drawing.Get());
    VARIANT_BOOL read = VARIANT_FALSE;
    Call(drawing, &IZvApplication::ReadFile, com::Bstr::FromUtf8(filePath).Get(), com::Bstr(u"UX").Get(), 1000, &read);
    if (read == VARIANT_FALSE)
        throw com::ComError(E_FAIL, IID_IZvApplication, LibraryString(kUnreadableProjectText) + " " + filePath);
    return drawing;
}

template <class Visit>
void NativeDrawingImporter::WalkFileDrawing(Visit visit) const {
    // The private application took the place of the caller's as the core's current one.
    struct RestoreCurrent {
        // A borrowed pointer; the importer's application member must outlive the walk.
        IZvApplication* caller;
        ~RestoreCurrent() {
            if (caller) caller->ResetApplication();
        }
    } restore{application.Get()};
    // Declared after restore and therefore destroyed before it: the private application is
    // released first, then the caller's is made current. The same holds when the visitor throws,
    // and restore also runs when ReadDrawing does.
    const auto drawing = ReadDrawing();
    WalkDrawing(drawing.Get(), visit);
}

int NativeDrawingImporter::ReadInfo(ImportData* summary) {
    // Tested before the reset, so a result of 0 leaves the summary as it was.
    if (!CanOpenForReading(filePath)) return 0;
    summary->Reset();
    summary->itemCount = 0;
    summary->fileLength = FileLengthOf(filePath);
    WalkFileDrawing([&](LONG, IUxDbEntity* entity, IUxLayer* layer, int32_t) {
        const LayerFlags flags = FlagsOf(layer);
        if (!flags.visible || flags.locked || flags.type != UxFeatureLayer) return;
        const int32_t colour = LayerLineColour(layer);
        // Colours are kept once each, in the order the walk first meets them.
        if (std::find(summary->colours.begin(), summary->colours.end(), colour) == summary->colours.end())
            summary->colours.push_back(colour);
        // An entity without a bound does not widen the extremes but is still counted below.
        if (const auto box = BoundOfEntity(entity)) {
            summary->xmin = std::min(summary->xmin, box->xMin), summary->xmax = std::max(summary->xmax, box->xMax);
            summary->ymin = std::min(summary->ymin, box->yMin), summary->ymax = std::max(summary->ymax, box->yMax);
        }
        ++summary->itemCount;
    });
    return 1;
}

int NativeDrawingImporter::ReadItems(int mode, GeoEntityList& items) {
    // Emptied before the file is tested, so the list is empty on a result of 0 too.
    FreeGeoEntityList(items);
    if (!CanOpenForReading(filePath)) return 0;
    WalkFileDrawing([&](LONG, IUxDbEntity* entity, IUxLayer* layer, int32_t index) {
        if (FlagsOf(layer).type != UxFeatureLayer) return;
        const int32_t colour = LayerLineColour(layer);
        if (mode != -1 && mode != colour) return;
        GeoEntityList made;
        UXDBTYPE type{};
        Call(entity, &IUxDbEntity::get_type, &type);
        // Group or not, the items land in made, so the loop below gives both kinds their bounds
        // and colour.
        if (type == UxDbGroupType && !IsMachineEngrave(entity))
            ConvertGroupToGeoEntities(made, entity, colour, 0, filePath, 0.0, 0.0, 0);
        else
            ConvertDrawingEntity(entity, index, filePath, made);
        // A text's curves carry the bounds of their own outlines; any other item its entity's.
        const auto box = type == UxDbTextType || made.size() != 1 ? std::nullopt : BoundOfEntity(entity);
        // The entity's box is used only when it made exactly one item. With three items it would
        // stretch each over the whole entity, so they keep the bounds they have, or are analysed
        // if those are unset.
        for (auto& item : made) {
            if (!item) continue;
            if (box)
                item->SetBounds(box->xMin, box->xMax, box->yMin, box->yMax);
            else if (item->BoundsUnset())
                item->Analyse(kDrawingItemStep);
            item->colourKey = colour;
            items.push_back(std::move(item));
        }
    });
    return 1;
}

}  // namespace kestrix
