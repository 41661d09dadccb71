/*
 * Runs one click of the lead-line command from the dialog to the redrawn view. The source of the
 * contours is chosen in a fixed order: a selection wins, then the layer-by-layer mode, then the
 * whole drawing in one go. Each gathered list goes through Calculate, where the calculator writes
 * the lead attributes and RebuildTechnicsPaths then turns them into paths. One LeadEditRecord
 * collects the calculator's writes across all these passes and is recorded once at the end.
 */
#include "commands/machining/CalLeadInOutLineCmd.h"

#include <QString>

#include <cmath>
#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/edit/ProgressWindow.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/AutoLeadOptionsDlg.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/LeadLineBuilder.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

// Progress while contours are gathered and while paths are rebuilt; the group message and the
// crossing question with their captions.
constexpr int kGatheringText = 458;
constexpr int kRebuildText = 489;
constexpr int kGroupMessage = 492;
constexpr int kGroupCaption = 100;
constexpr int kCrossingQuestion = 157;
constexpr int kCrossingCaption = 111;
// Lengths and kerf width all below this compute nothing.
constexpr double kSmallestLead = 0.001;
// Densification steps of the items of a selection and of a whole drawing.
constexpr double kSelectionStep = 0.2;
constexpr double kDrawingStep = 0.3;
// The progress window moves on every so many entities of the rebuild.
constexpr LONG kRebuildProgressStep = 17;

// A layer code of -1 accepts every feature layer. An entity without a layer is on none.
bool OnFeatureLayer(IUxDbEntity* entity, LONG layerCode) {
    const auto layer = LayerOf(entity);
    if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) return false;
    if (layerCode == -1) return true;
    LONG code = 0;
    Call(layer, &IUxLayer::get_LayerCode, &code);
    return code == layerCode;
}

bool IsGroup(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    return type == UxDbGroupType;
}

void ShowMessage(int text, int caption, unsigned type, int* answer = nullptr) {
    const int pressed = MessageBox(nullptr, QString::fromStdString(LibraryString(text)),
                                   QString::fromStdString(LibraryString(caption)), type);
    if (answer) *answer = pressed;
}

// The layer codes of the entities on feature layers, each once, in drawing order.
std::vector<LONG> FeatureLayerCodes(IZvApplication* app) {
    std::vector<LONG> codes;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // An id in the drawing order without an entity aborts the command here, as in the other
        // walks over the whole drawing. GatherSelection passes over such an id instead.
        if (!entity) throw com::ComError(E_POINTER, IUxDbEntity::iid);
        if (!OnFeatureLayer(entity.Get(), -1)) continue;
        LONG code = 0;
        Call(LayerOf(entity.Get()), &IUxLayer::get_LayerCode, &code);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    return codes;
}

}  // namespace

HRESULT CalLeadInOutLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    return CommandDefaults::EnabledIfApplication(application_, pVal);
}

HRESULT CalLeadInOutLineCmd::OnClickBody() {
    // The calculator must exist before the dialog, which edits its settings by reference. Its
    // destructor writes the parameters back, so each return below saves them.
    AutoLeadCalculator calculator;
    {
        CAutoLeadOptionsDlg dialog(calculator.settings, nullptr);
        dialog.DoModal();
        // The flag is tested, not the result of DoModal: after OK in the advanced dialog and
        // Cancel in the main one, the command still goes on with the advanced values.
        if (dialog.accepted == 0) return S_OK;
    }
    const AutoLeadParameters& settings = calculator.settings;
    // Magnitudes are compared, so a kerf width of -0.5 counts as work. A single value of 0.001 or
    // more is enough to go on.
    if (std::fabs(settings.knifeGapOffset) < kSmallestLead && std::fabs(settings.inLeadLineLength) < kSmallestLead &&
        std::fabs(settings.outLeadLineLength) < kSmallestLead)
        return S_OK;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    checkData_ = settings.autoCheckDataRight;
    LeadEditRecord record(app);
    const auto selection = SelectionOf(app);
    bool refresh = false;
    GeoEntityList items;
    LONG selected = 0;
    Call(selection, &ISelection::get_Count, &selected);
    if (selected > 0) {
        // When the operator stops at a crossing contour, nothing is calculated; the partial list
        // is freed further down.
        if (GatherSelection(items) && !items.empty()) {
            // Cleared before the calculation, because that may replace selected geometry entities
            // by machine-engrave ones.
            Call(selection, &ISelection::Clear);
            refresh = Calculate(calculator, items, record);
        }
    } else if (settings.getDataByLayer != 0) {
        Call(selection, &ISelection::Clear);
        // The codes are collected once, before the first layer is calculated. Stopping at a
        // crossing contour skips that layer only; the loop goes on with the next.
        for (LONG code : FeatureLayerCodes(app)) {
            // Calculate stands left of the ||. The other way round, every layer after the first
            // successful one would be left out.
            if (CollectLayerContours(code, items) && !items.empty())
                refresh = Calculate(calculator, items, record) || refresh;
            FreeGeoEntityList(items);
        }
    } else {
        Call(selection, &ISelection::Clear);
        if (CollectLayerContours(-1, items)) refresh = Calculate(calculator, items, record);
    }
    FreeGeoEntityList(items);
    Call(selection, &ISelection::Clear);
    record.Record();
    if (refresh) Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

// The order matters: Run writes the attributes that the rebuild reads. The answer tells about
// rebuilt paths, not about contours that received leads.
bool CalLeadInOutLineCmd::Calculate(AutoLeadCalculator& calculator, GeoEntityList& items, LeadEditRecord& record) {
    calculator.application = application_;
    calculator.SetContours(items);
    calculator.Run(record);
    const bool rebuilt = RebuildTechnicsPaths() > 0;
    FreeGeoEntityList(items);
    return rebuilt;
}

int32_t CalLeadInOutLineCmd::CheckContourData(IUxDbEntity* entity) {
    if (checkData_ == 0 || !entity) return 1;
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    // Types other than plain geometry and custom entities, groups among them, pass without a test.
    if (type != UxDbGeometryType && type != UxDbCustomType) return 1;
    const auto curve = CurveOf(entity);
    // Either of the two crossing tests is enough to ask the question. An entity without a curve
    // passes.
    if (!curve || (!CheckSelfIntersection(curve.Get()) && !CheckClosedSelfIntersection(curve.Get()))) return 1;
    int answer = IDNO;
    ShowMessage(kCrossingQuestion, kCrossingCaption, MB_YESNO | MB_ICONINFORMATION, &answer);
    return answer == IDYES ? 1 : 0;
}

void CalLeadInOutLineCmd::ReportGroup(bool& reported) {
    if (reported) return;
    reported = true;
    ShowMessage(kGroupMessage, kGroupCaption, MB_OK | MB_ICONINFORMATION);
}

void CalLeadInOutLineCmd::AddItemOf(IUxDbEntity* entity, LONG id, double step, GeoEntityList& items) {
    auto item = CreateImportItemFromEntity(entity, step);
    if (!item) return;
    SetTechOid(*item, id);
    items.push_back(std::move(item));
}

int32_t CalLeadInOutLineCmd::GatherSelection(GeoEntityList& items) {
    IZvApplication* app = application_.Get();
    ProgressWindow progress(kGatheringText, nullptr);
    progress.Step(0);
    const auto selection = SelectionOf(app);
    const auto shapes = ShapeTableOf(app);
    bool groupReported = false;
    LONG count = 0;
    // The count is read again on every pass, so the loop keeps to the selection's current size.
    for (LONG index = 0; Call(selection, &ISelection::get_Count, &count), index < count; ++index) {
        LONG id = -1;
        Call(selection, &ISelection::GetSelect, index, &id);
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || !OnFeatureLayer(entity.Get(), -1)) continue;
        if (IsGroup(entity.Get())) {
            ReportGroup(groupReported);
            continue;
        }
        if (!CheckContourData(entity.Get())) return 0;
        AddItemOf(entity.Get(), id, kSelectionStep, items);
    }
    return 1;
}

int32_t CalLeadInOutLineCmd::CollectLayerContours(LONG layerCode, GeoEntityList& items) {
    IZvApplication* app = application_.Get();
    ProgressWindow progress(kGatheringText, nullptr);
    progress.Step(0);
    // Layer passes share one list, so each starts by emptying it.
    FreeGeoEntityList(items);
    const auto shapes = ShapeTableOf(app);
    bool groupReported = false;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) throw com::ComError(E_POINTER, IUxDbEntity::iid);
        if (!OnFeatureLayer(entity.Get(), layerCode)) continue;
        // Testing before the group check raises no question for a group, since CheckContourData
        // lets that type pass.
        if (!CheckContourData(entity.Get())) return 0;
        if (IsGroup(entity.Get())) {
            ReportGroup(groupReported);
            continue;
        }
        AddItemOf(entity.Get(), id, kDrawingStep, items);
    }
    return 1;
}

// Covers the whole drawing, not just the contours calculated before. The event also lists entities
// whose builder rebuilt nothing; only the returned number leaves them out.
int32_t CalLeadInOutLineCmd::RebuildTechnicsPaths() {
    IZvApplication* app = application_.Get();
    ProgressWindow progress(kRebuildText, nullptr);
    const auto shapes = ShapeTableOf(app);
    IdList changed;
    int32_t rebuilt = 0;
    LONG index = 0;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        // The index has already moved on when it is passed, hence the minus 1: the window steps at
        // 0, 17, 34 and so on.
        if (index++ % kRebuildProgressStep == 0) progress.Step(static_cast<int>(index - 1));
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) throw com::ComError(E_POINTER, IUxDbEntity::iid);
        if (!OnFeatureLayer(entity.Get(), -1)) continue;
        changed.push_back(id);
        LeadLineBuilder builder;
        builder.entity = entity;
        builder.entityId = id;
        if (builder.Apply() != 0) ++rebuilt;
    }
    FireElementEvent(app, NewIdList(changed).Get(), ChangeType_ModifyGeo);
    return rebuilt;
}

}  // namespace kestrix
