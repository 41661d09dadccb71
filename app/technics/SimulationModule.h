#pragma once
// The base of the replay of an output data file on the drawing view: the pen that the strokes
// move, the offset of the array copy being replayed, the animation (a pause after every step of
// travel) and the run flag through which Esc, the panel's Stop and the closing frame stop a
// replay, and the hold through which the panel's Pause holds it.
//
// Strokes draw through the display's window context into the view's back buffer, one core line
// segment per step, and a second time shifted along X by minus the shadow offset when that is not
// 0 (the second laser head of a two-axis table). Colours are 0x00BBGGRR.
//
// Settings: AutoSimulateSpeed (ms after each step, default 90) in the program settings' section
// named after the module.
#include <cstdint>
#include <string>

#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "platform/com/ComPtr.h"

namespace technics {

// Magenta: the selection draws in red, and a replay in red over a selected drawing could not be
// told from it.
inline constexpr std::uint32_t kLaserOnColour = 0xFF00FF;
// The step of travel after which a path stroke pauses, and a scan line.
inline constexpr double kPathStep = 5.0;
inline constexpr double kScanStep = 50.0;
// No table is this many path steps long; a longer stroke would replay for hours, or never end.
inline constexpr double kMostStrokeSteps = 100000.0;

class SimulationModule {
public:
    SimulationModule();
    virtual ~SimulationModule();
    SimulationModule(const SimulationModule&) = delete;
    SimulationModule& operator=(const SimulationModule&) = delete;

    // Reads the step delay. Returns 1.
    virtual int LoadSettings();
    // Writes the step delay. Returns 1.
    virtual int SaveSettings();
    // Seconds of one copy of the job; 0 on failure. None in the base.
    virtual std::int32_t EstimateWorkTime() { return 0; }
    virtual void SetStepDelay(std::int32_t milliseconds) { stepDelay_ = milliseconds; }
    virtual std::int32_t GetStepDelay() const { return stepDelay_; }
    // 1 when everything was replayed (or there is no display), 0 when stopped or refused.
    virtual std::int32_t Run() { return 1; }

    // Holds the display until the next call; null lets go of it.
    void SetDisplay(IDisplay* display);
    void SetFileName(std::string path) { filePath_ = std::move(path); }
    const std::string& GetFileName() const { return filePath_; }
    void SetRunOrigin(double offsetX, double offsetY, double penX, double penY);
    void GetPosition(double& penX, double& penY) const { penX = penX_, penY = penY_; }

    // 0 idle, 1 running, -1 stop requested.
    std::int16_t RunFlag() const { return runFlag_; }
    // Takes effect at the next step or record.
    void RequestStop() { runFlag_ = -1; }
    // A stop that arrived after the last run had ended is dropped.
    void ClearStopRequest() {
        if (runFlag_ == -1) runFlag_ = 0;
    }
    // A held replay waits at its next step, the window messages still served, until it is let go
    // or stopped; a run's end lets go of it.
    void Hold(bool held) { held_ = held; }
    bool Held() const { return held_; }

    // Animates the stroke from P0 to P1: a step point every `step` of travel counted on from the
    // previous stroke, each followed by the pause and the window messages; the pen ends at P1, or
    // at the last step point when a stop arrives. Without a display only the pen moves. A stroke
    // longer than kMostStrokeSteps steps (kilometres: a damaged file's or settings twin's
    // coordinates) takes that many longer steps, and one of no finite length is drawn whole.
    void DrawSegment(double x0, double y0, double x1, double y1, std::uint32_t colour, double step, double shadow);
    // Draws a point there (and its shadow); the pen moves to it.
    void DrawPoint(double x, double y, std::uint32_t colour, double shadow);

    std::uint32_t LaserOnColour() const { return laserOnColour_; }
    std::uint32_t MoveColour() const { return moveColour_; }

protected:
    bool HasDisplay() const { return static_cast<bool>(display_); }
    // The pause after a step, then the window messages.
    void Pause(std::int32_t milliseconds);
    void BeginRun() { runFlag_ = 1; }
    void EndRun() { runFlag_ = 0; }

    std::string moduleName_;
    std::string caption_;
    std::string filePath_;
    double penX_ = 0.0;
    double penY_ = 0.0;
    double offsetX_ = 0.0;
    double offsetY_ = 0.0;
    std::uint32_t laserOnColour_ = kLaserOnColour;
    std::uint32_t moveColour_ = 0xC0C0C0;
    std::int32_t stepDelay_ = 90;
    std::int16_t runFlag_ = 0;
    bool held_ = false;
    double stepRemainder_ = 0.0;

private:
    // Draws pen -> (x, y) and its shadow on the window's context; the pen moves there.
    void DrawPiece(IUxSymbol* symbol, double x, double y, double shadow);

    com::ComPtr<IDisplay> display_;
};

}  // namespace technics
