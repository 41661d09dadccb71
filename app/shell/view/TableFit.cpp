#include "app/shell/view/TableFit.h"

#include <QImage>

#include <algorithm>
#include <string>

#include "app/shell/view/ViewAccess.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

// The program has one view; its last whole-table fit, for the view's resizes to repeat.
std::optional<VisibleWindow> g_wholeTable;

}  // namespace

// The Y ruler's widest label (as many digits as the table's height) beyond its gap, the unit
// mark left of the X ruler's first label, and the X ruler's labels below their gap, with a clear
// edge beyond them (a unit mark that ended one pixel from the edge read as cut). The table's
// drawing writes them in the device context's own font.
int RulerRoom(LONG tableHeight) {
    constexpr double kMillimetresPerInch = 25.4;
    constexpr int kUnitGap = 3;
    constexpr int kClearEdge = 2;
    QImage image(1, 1, QImage::Format_RGB32);
    gdi::DeviceContext dc(image);
    const int gap = std::max(static_cast<int>(dc.GetDeviceCaps(gdi::LOGPIXELSX) / kMillimetresPerInch),
                             static_cast<int>(kHeadMarkRadius) + 1);
    gdi::SIZE label{}, zero{}, unit{};
    if (!dc.GetTextExtentPoint32(std::to_string(tableHeight), &label) || !dc.GetTextExtentPoint32("0", &zero) ||
        !dc.GetTextExtentPoint32("mm", &unit))
        return 0;
    return std::max({gap + label.cx, zero.cx / 2 + kUnitGap + unit.cx, gap + label.cy}) + kClearEdge;
}

VisibleWindow VisibleWindowOf(IZvApplication* application) {
    VisibleWindow bounds{};
    com::ThrowIfFailed(TransformationOf(ActiveViewOf(application).Get())
                           ->GetVisibleBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]),
                       IID_IDisplayTransformation);
    return bounds;
}

std::optional<VisibleWindow> WholeTableWindow() { return g_wholeTable; }

void ShowWholeTable(IZvApplication* application) {
    com::ComPtr<ICommand> zoom;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_ZoomWholeTableCmd, nullptr, CLSCTX_INPROC_SERVER, ICommand::iid, zoom.PutVoid())) &&
        zoom) {
        com::ThrowIfFailed(zoom->OnCreate(application), ICommand::iid);
        com::ThrowIfFailed(zoom->OnClick(), ICommand::iid);
    }
    WidenForRulers(application);
}

void WidenForRulers(IZvApplication* application) {
    g_wholeTable.reset();
    const auto view = ActiveViewOf(application);
    const auto background = BackgroundOf(view.Get());
    const auto transformation = TransformationOf(view.Get());
    LONG width = 0, height = 0;
    double x = 0, y = 0;
    VARIANT_BOOL centred = VARIANT_FALSE;
    com::ThrowIfFailed(background->get_BackWidth(&width), IID_IBackGround);
    com::ThrowIfFailed(background->get_BackHeight(&height), IID_IBackGround);
    com::ThrowIfFailed(background->GetOrignPosition(&x, &y), IID_IBackGround);
    com::ThrowIfFailed(background->get_IsCenterCoordinate(&centred), IID_IBackGround);
    LONG left = 0, right = 0, top = 0, bottom = 0;
    com::ThrowIfFailed(transformation->GetFrame(&left, &right, &top, &bottom), IID_IDisplayTransformation);
    const int room = RulerRoom(height);
    const double across = double(right) - left - 2.0 * room;
    const double down = double(bottom) - top - 2.0 * room;
    if (width > 0 && height > 0 && across > 0 && down > 0) {
        // Table units per pixel that leave the room on every side, and those shown now.
        const double needed = std::max(width / across, height / down);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        com::ThrowIfFailed(transformation->GetFittedBounds(&x1, &x2, &y1, &y2), IID_IDisplayTransformation);
        if ((x2 - x1) / (double(right) - left) < needed) {
            const double x0 = centred ? x - width * 0.5 : x;
            const double y0 = centred ? y - height * 0.5 : y;
            const double margin = room * needed;
            com::ThrowIfFailed(
                transformation->SetVisibleBounds(x0 - margin, x0 + width + margin, y0 - margin, y0 + height + margin),
                IID_IDisplayTransformation);
            com::ThrowIfFailed(view->Refresh(), IID_IUxView);
        }
    }
    g_wholeTable = VisibleWindowOf(application);
}

}  // namespace orvane
