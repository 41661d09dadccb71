/*
 * Steps from the application to its active view, and from a view to its display, transformation,
 * background and selection. Each step checks the call's result and then the pointer, so callers
 * can use what they get without a null test. Only the application is tested on the way in; the
 * other functions need a view that is not null.
 */
#include "app/shell/view/ViewAccess.h"

#include "app/shell/program/ProgramResources.h"
#include "platform/com/ErrorInfo.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

// The object a getter handed out; null is a failure of the getter's interface.
template <class T>
com::ComPtr<T> Required(com::ComPtr<T> object, REFIID interfaceId) {
    // A call can succeed and still hand out null; that becomes E_POINTER here.
    if (!object) throw com::ComError(E_POINTER, interfaceId);
    return object;
}

}  // namespace

com::ComPtr<IUxView> ActiveViewOf(IZvApplication* application) {
    if (!application) throw com::ComError(E_POINTER, IID_IZvApplication);
    com::ComPtr<IUxView> view;
    com::ThrowIfFailed(application->GetActiveView(view.Put()), IID_IZvApplication);
    return Required(view, IID_IZvApplication);
}

com::ComPtr<IDisplay> DisplayOf(IUxView* view) {
    com::ComPtr<IDisplay> display;
    com::ThrowIfFailed(view->get_Display(display.Put()), IID_IUxView);
    return Required(display, IID_IUxView);
}

com::ComPtr<IDisplayTransformation> TransformationOf(IUxView* view) {
    com::ComPtr<IDisplayTransformation> transformation;
    // The temporary display pointer lives until the statement ends, so it outlasts the call.
    com::ThrowIfFailed(DisplayOf(view)->get_DisplayTransform(transformation.Put()), IID_IDisplay);
    return Required(transformation, IID_IDisplay);
}

com::ComPtr<IBackGround> BackgroundOf(IUxView* view) {
    com::ComPtr<IBackGround> background;
    com::ThrowIfFailed(view->GetBackGround(background.Put()), IID_IUxView);
    return Required(background, IID_IUxView);
}

com::ComPtr<ISelection> SelectionOf(IUxView* view) {
    com::ComPtr<ISelection> selection;
    com::ThrowIfFailed(view->get_Selection(selection.Put()), IID_IUxView);
    return Required(selection, IID_IUxView);
}

}  // namespace orvane
