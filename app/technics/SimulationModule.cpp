#include "app/technics/SimulationModule.h"

#include <algorithm>
#include <cmath>

#include "app/shell/program/ProgramSettings.h"
#include "commands/base/geometry/PointMath.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/win/Clock.h"
#include "shell/settings/MessagePump.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

using kestrix::Call;
using kestrix::CreateCoreObject;

com::ComPtr<IUxSymbol> SymbolOf(std::uint32_t colour) {
    auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    Call(symbol, &IUxSymbol::put_LineColor, static_cast<OLE_COLOR>(colour));
    return symbol;
}

}  // namespace

SimulationModule::SimulationModule() = default;
SimulationModule::~SimulationModule() = default;

int SimulationModule::LoadSettings() {
    stepDelay_ = shell::ParseInt(orvane::ReadProfileString(moduleName_, "AutoSimulateSpeed", "90"));
    return 1;
}

int SimulationModule::SaveSettings() {
    orvane::WriteProfileInt(moduleName_, "AutoSimulateSpeed", stepDelay_);
    return 1;
}

void SimulationModule::SetDisplay(IDisplay* display) { display_ = com::ComPtr<IDisplay>(display); }

void SimulationModule::SetRunOrigin(double offsetX, double offsetY, double penX, double penY) {
    offsetX_ = offsetX, offsetY_ = offsetY;
    penX_ = penX, penY_ = penY;
}

void SimulationModule::Pause(std::int32_t milliseconds) {
    // Often enough that the panel's Start or Stop answers at once, rarely enough to cost nothing.
    constexpr std::uint32_t kHoldPollMilliseconds = 20;
    if (milliseconds > 0) win::Sleep(static_cast<std::uint32_t>(milliseconds));
    shell::PumpWaitingMessages();
    while (held_ && runFlag_ != -1) {
        win::Sleep(kHoldPollMilliseconds);
        shell::PumpWaitingMessages();
    }
}

// A view that shows no window has nothing to draw on: the pen moves on all the same.
void SimulationModule::DrawPiece(IUxSymbol* symbol, double x, double y, double shadow) {
    const bool moves = x != penX_ || y != penY_;
    const ux::WindowDrawing onWindow(moves ? display_.Get() : nullptr);
    if (onWindow) {
        auto segment = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        Call(segment, &IUxGeLineSeg2d::set, penX_, penY_, x, y);
        Call(display_, &IDisplay::DrawLine, segment.Get(), symbol, nullptr, 0.0, 0.0);
        if (shadow != 0.0) {
            Call(segment, &IUxGeLineSeg2d::set, penX_ - shadow, penY_, x - shadow, y);
            Call(display_, &IDisplay::DrawLine, segment.Get(), symbol, nullptr, 0.0, 0.0);
        }
    }
    penX_ = x, penY_ = y;
}

// A remainder of a longer step (a scan line's) makes the first step point of a shorter one due at
// once: counting from minus the whole remainder would keep every later step point behind the
// start of its stroke, and the replay would run on without a pause or a chance to stop.
void SimulationModule::DrawSegment(double x0, double y0, double x1, double y1, std::uint32_t colour, double step,
                                   double shadow) {
    if (runFlag_ == -1) return;
    if (!display_) {
        penX_ = x1, penY_ = y1;
        return;
    }
    const auto symbol = SymbolOf(colour);
    const double d = std::hypot(x1 - x0, y1 - y0);
    if (!std::isfinite(d)) {
        stepRemainder_ = 0.0;
        DrawPiece(symbol.Get(), x1, y1, shadow);
        return;
    }
    if (step > 0.0) step = std::max(step, d / kMostStrokeSteps);
    double t = -std::min(stepRemainder_, step);
    while (step > 0.0 && d - t >= step) {
        t += step;
        ge::Point2d q(x0, y0);
        kestrix::PointOnLineAtDistance(x0, y0, x1, y1, t, 0, q);
        DrawPiece(symbol.Get(), q.x, q.y, shadow);
        Pause(stepDelay_);
        if (runFlag_ == -1) return;
    }
    stepRemainder_ = d - t;
    DrawPiece(symbol.Get(), x1, y1, shadow);
}

void SimulationModule::DrawPoint(double x, double y, std::uint32_t colour, double shadow) {
    const ux::WindowDrawing onWindow(display_.Get());
    if (onWindow) {
        const auto symbol = SymbolOf(colour);
        auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
        Call(point, &IUxGePoint2d::set, x, y);
        Call(display_, &IDisplay::DrawPoint, point.Get(), symbol.Get(), nullptr, 0.0, 0.0);
        if (shadow != 0.0) {
            Call(point, &IUxGePoint2d::set, x - shadow, y);
            Call(display_, &IDisplay::DrawPoint, point.Get(), symbol.Get(), nullptr, 0.0, 0.0);
        }
    }
    penX_ = x, penY_ = y;
}

}  // namespace technics
