/*
 * Builds one application's view, map, command manager, undo stack and environment, links the first
 * three back to the application and hands all five to callers. A process-wide pointer names the
 * current application, through which text finds its SHX calculator. An application can work on
 * another's map, undo stack and environment while its own are kept aside. ExitInstance breaks the
 * links and releases everything.
 */
#include "core/model/application/ZvApplication.h"

#include "core/interfaces/ApplicationLink.h"
#include "core/model/application/ProjectFile.h"
#include "core/model/application/SystemEnvironment.h"
#include "core/model/commands/UndoRedoOperationStack.h"
#include "core/model/entities/text/ShxOutlineService.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

namespace {

// Not a counted reference, so it keeps no application alive; ExitInstance, which the destructor
// also runs, clears it before the object is gone.
IZvApplication* g_current = nullptr;

// The SHX outline calculator of the current application, for text laid out without one.
com::ComPtr<IUxExternObj> CurrentApplicationsShxService() {
    com::ComPtr<IUxExternObj> service;
    if (!g_current) return service;
    com::ComPtr<ISystemEnvironment> environment;
    g_current->GetSystemEnvironment(environment.Put());
    if (environment) environment->get_ExternShxCalObj(service.Put());
    return service;
}

// The caller owns the added reference. After ExitInstance the result is S_OK with a null pointer,
// so callers must test the pointer too.
template <class I, class T>
HRESULT HandOutKept(const com::ComPtr<T>& object, I** out) {
    if (!out) return E_POINTER;
    *out = object.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

}  // namespace

IZvApplication* CurrentApplication() { return g_current; }

ZvApplication::ZvApplication()
    : view_(com::MakeObject<UxView>()), map_(com::MakeObject<UxMap>().Get()),
      commands_(com::MakeObject<CommandManager>()), undo_(com::MakeObject<UndoRedoOperationStack>().Get()),
      environment_(com::MakeObject<SystemEnvironment>().Get()) {
    commands_->SetApplication(this);
    view_->SetApplication(this);
    if (const auto link = map_.As<IUxMapOwnerLink>()) link->SetOwner(this);
    // The registered function reads g_current when it is called, so it follows whichever
    // application is current then, not necessarily this one.
    SetShxOutlineServiceLookup(&CurrentApplicationsShxService);
    g_current = this;
}

ZvApplication::~ZvApplication() {
    VARIANT_BOOL done = VARIANT_FALSE;
    ExitInstance(&done);
}

HRESULT ZvApplication::InitInstance(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_TRUE;
    return S_OK;
}

HRESULT ZvApplication::GetMap(IUxMap** pRes) { return HandOutKept(map_, pRes); }
HRESULT ZvApplication::GetCommandManager(ICommandManager** pRes) { return HandOutKept(commands_, pRes); }
HRESULT ZvApplication::GetActiveView(IUxView** pRes) { return HandOutKept(view_, pRes); }
HRESULT ZvApplication::GetUndoRedoOperationStack(IUndoRedoOperationStack** pRes) { return HandOutKept(undo_, pRes); }
HRESULT ZvApplication::GetSystemEnvironment(ISystemEnvironment** pRes) { return HandOutKept(environment_, pRes); }

HRESULT ZvApplication::ExitInstance(VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    if (commands_) {
        commands_->put_CurrentTool(nullptr);
        commands_->RemoveAll();
        commands_->SetApplication(nullptr);
    }
    // Only this application's own map is shut down; a shared one belongs to its application.
    if (const auto own = (savedMap_ ? savedMap_ : map_).As<IUxMapOwnerLink>()) own->ShutDown();
    savedMap_ = nullptr;
    if (view_) view_->SetApplication(nullptr);
    view_ = nullptr;
    map_ = nullptr;
    commands_ = nullptr;
    undo_ = nullptr;
    environment_ = nullptr;
    savedUndo_ = nullptr;
    savedEnvironment_ = nullptr;
    // Another application that is current stays current.
    if (g_current == this) g_current = nullptr;
    *pRes = VARIANT_TRUE;
    return S_OK;
}

HRESULT ZvApplication::ShareDataFrom(IZvApplication* pApp) {
    if (!pApp) return E_POINTER;
    auto* other = dynamic_cast<ZvApplication*>(pApp);
    if (!other || other == this) return E_INVALIDARG;
    return com::GuardCall([&] {
        // Only the first of several shares saves the application's own objects. With own map A,
        // sharing B and then C leaves A in savedMap_; saving again would put B there and lose A.
        if (!savedMap_) {
            savedMap_ = map_;
            savedUndo_ = undo_;
            savedEnvironment_ = environment_;
        }
        map_ = other->map_;
        // The view stays this application's own; it only receives the other's background settings
        // and visible bounds.
        if (view_ && other->view_) {
            view_->Background().ShareSettingsFrom(other->view_->Background().Settings());
            com::ComPtr<IDisplayTransformation> mine, theirs;
            GetDisplayTransformation(mine.Put());
            other->GetDisplayTransformation(theirs.Put());
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            if (mine && theirs && SUCCEEDED(theirs->GetVisibleBounds(&x1, &x2, &y1, &y2))) {
                mine->SetVisibleBounds(x1, x2, y1, y2);
            }
        }
        undo_ = other->undo_;
        environment_ = other->environment_;
        return S_OK;
    });
}

// The undo stack and environment go back with the map: keeping the other application's would let
// this document's undo commands act on the other document.
HRESULT ZvApplication::CancelShareData() {
    // savedMap_ doubles as the mark that sharing is on. Cancelling leaves the view with the
    // background settings and visible bounds it received.
    if (!savedMap_) return S_OK;
    map_ = std::move(savedMap_);
    undo_ = std::move(savedUndo_);
    environment_ = std::move(savedEnvironment_);
    return S_OK;
}

HRESULT ZvApplication::ResetApplication() {
    g_current = this;
    return S_OK;
}

// Called before a file is read or written, because the SHX lookup finds no calculator while
// g_current is null, as it is once the current application has exited.
void ZvApplication::MakeCurrentWhenNoneIs() {
    if (!g_current) g_current = this;
}

HRESULT ZvApplication::WriteFile(BSTR strFileName, BSTR strKeyValue, LONG nVer, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    MakeCurrentWhenNoneIs();
    if (!map_ || !view_) return S_OK;
    return com::GuardCall([&] {
        ProjectParts parts{map_.Get(), view_.Get()};
        if (SUCCEEDED(WriteProjectFile(strFileName, strKeyValue, nVer, parts))) *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

// The version argument is ignored, since the file carries its own. As in WriteFile, a failure
// inside the project file code still returns S_OK and only pRes tells it.
HRESULT ZvApplication::ReadFile(BSTR strFileName, BSTR strKeyValue, LONG, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    MakeCurrentWhenNoneIs();
    if (!map_ || !view_) return S_OK;
    return com::GuardCall([&] {
        ProjectParts parts{map_.Get(), view_.Get()};
        if (FAILED(ReadProjectFile(strFileName, strKeyValue, parts))) return S_OK;
        SettleAfterReading();
        *pRes = VARIANT_TRUE;
        return S_OK;
    });
}

// Makes the current layer an entry of the map's layer table: the one with the same code, or the
// layer at index 0 when none matches. With current code 7 and table codes 1 and 3, the layer with
// code 1 is chosen.
void ZvApplication::SettleAfterReading() {
    DocumentRenewed();
    com::ComPtr<IUxLayer> current;
    map_->get_CurrentLayer(current.Put());
    com::ComPtr<ILayerObjectTable> layers;
    map_->get_LayerTable(layers.Put());
    com::ComPtr<IUxLayer> replacement;
    if (layers && current) {
        LONG code = 0;
        current->get_LayerCode(&code);
        layers->FindLayerByCode(code, replacement.Put());
    }
    if (layers && !replacement) layers->GetLayer(0, replacement.Put());
    map_->put_CurrentLayer(replacement.Get());
}

// Selected object IDs and recorded operations refer to the previous contents, so both are dropped.
// While data is shared, undo_ is the other application's stack, and that one is emptied.
HRESULT ZvApplication::DocumentRenewed() {
    if (view_) {
        com::ComPtr<ISelection> selection;
        view_->get_Selection(selection.Put());
        if (selection) selection->Clear();
    }
    if (undo_) undo_->Reset();
    return S_OK;
}

HRESULT ZvApplication::GetBackGround(IBackGround** background) {
    if (!background) return E_POINTER;
    *background = nullptr;
    return view_ ? view_->GetBackGround(background) : S_OK;
}

// Without a view or display the result is S_OK and null, which is why ShareDataFrom tests both
// transformations before using them.
HRESULT ZvApplication::GetDisplayTransformation(IDisplayTransformation** transformation) {
    if (!transformation) return E_POINTER;
    *transformation = nullptr;
    if (!view_) return S_OK;
    com::ComPtr<IDisplay> display;
    view_->get_Display(display.Put());
    return display ? display->get_DisplayTransform(transformation) : S_OK;
}

}  // namespace ux
