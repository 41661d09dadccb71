/*
 * Fills a preview's item list from a native drawing file by letting a separate core application
 * open it and walking that application's entities in drawing order. Read ends any earlier private
 * application, creates a new one, loads the file and passes the result to AppendFeatureEntities;
 * Close shuts the application down and also runs from the destructor. Because Read begins with
 * Close, the items of an earlier read must be freed before the next one as well.
 */
#include "commands/formats/ProjectPreview.h"

#include "commands/base/DrawingAccess.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/formats/FileFormatFactory.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

constexpr const char* kProjectKey = "UX";
constexpr LONG kProjectVersion = 1000;

// An object item of every entity on a feature layer, in drawing order.
void AppendFeatureEntities(IZvApplication* application, GeoEntityList& items) {
    const auto shapes = ShapeTableOf(application);
    for (const LONG id : DrawingOrder(SystemTableOf(application).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        // Ids without an entity and entities without a layer are passed over, so a gap in the
        // tables does not stop the walk.
        if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) continue;
        auto item = std::make_unique<GeoObjectEntity>(entity);
        item->colourKey = LayerLineColour(layer.Get());
        items.push_back(std::move(item));
    }
}

}  // namespace

bool IsProjectFile(const std::string& path) {
    return SelectFormatHandler(path).kind == FormatHandlerKind::NativeDrawing;
}

ProjectPreview::~ProjectPreview() { Close(); }

bool ProjectPreview::Read(const std::string& path, IZvApplication* host, GeoEntityList& items) {
    Close();
    application_ = CreateCoreObject<IZvApplication>(CLSID_ZvApplication);
    if (host) Call(host, &IZvApplication::ResetApplication);
    VARIANT_BOOL done = VARIANT_FALSE;
    const auto name = com::Bstr::FromUtf8(path);
    const auto key = com::Bstr::FromUtf8(kProjectKey);
    Call(application_, &IZvApplication::ReadFile, name.Get(), key.Get(), kProjectVersion, &done);
    if (done == VARIANT_FALSE) {
        // What the core found wrong with the file belongs to this preview, not to a later report.
        com::TakeErrorDescription();
        Close();
        return false;
    }
    AppendFeatureEntities(application_.Get(), items);
    return true;
}

void ProjectPreview::Close() {
    if (!application_) return;
    VARIANT_BOOL done = VARIANT_FALSE;
    // Called directly instead of through Call, so a failed exit raises nothing here; an exception
    // leaving the destructor would end the program.
    application_->ExitInstance(&done);
    application_ = nullptr;
}

}  // namespace kestrix
