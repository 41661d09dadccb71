#pragma once
// The body of a stand-alone controller's work program for the current work: the job's
// subroutines (the output module's conversion), the travel parameters with the logic origin
// (SUB603), the frame-walk (SUB609) and frame-cut (SUB610) subroutines, and the work body (WRK001)
// that sets the axis scales, the focus axis, places every subroutine at every array cell (CSB) and
// feeds the material.
//
// The machine-side application calls it from its RunStartWorkSequence with the job settings it
// has just read (StartWorkJob). The first coordinate system must be the two-axis table; a second
// one, when there is one, the one-axis focus and feed axis. Lengths, speeds and accelerations are
// pulses of their axis (the table's X pulse for every speed of the table), truncated toward zero;
// powers the card's LaserMaxPower times the percentage, truncated.
//
// Writing the program drives nothing: no output, no motion, no machine state, no work counter and
// no start delay (the controller begins its own work when it runs the program). What it does set
// is each coordinate system's logic origin from the work's settings twin, as a job does.
//
// Answers 1 when written; 0 when the job or the logic origin lies outside the table and the job is
// not to start where the head stands (message 123), or when the machine lacks what the program
// needs (a two-axis first system, a one-axis second one when there is a second, a card, or what
// the conversion needs; one message). Write errors are thrown (std::system_error).
#include <cstdint>
#include <string>
#include <vector>

#include "shell/settings/TextFile.h"

namespace machine {

class Machine;
class LaserOutputModule;

// The job settings the program takes, as the application's ReadWorkSettings leaves them.
struct StartWorkJob {
    struct Cell {
        double x = 0.0;
        double y = 0.0;
    };
    // The work's settings twin, whose "CoordSystem_<n>" sections hold the logic origins.
    std::string settingsFile;
    std::int32_t atOnceExport = 0;
    double tableZeroPositionX = 0.0;
    double tableZeroPositionY = 0.0;
    double arrayMinX = 0.0;
    double arrayMaxX = 0.0;
    double arrayMinY = 0.0;
    double arrayMaxY = 0.0;
    double clipBoxPower = 0.0;
    double clipBoxPower2 = 0.0;
    double clipBoxOffsetLen = 0.0;
    double clipBoxSpeed = 0.0;
    double feedLength = 0.0;
    double feedSpeed = 0.0;
    // Seconds.
    std::int32_t feedDelayTime = 0;
    double zHeightForLaserFocus = 0.0;
    // The array cells in serpentine order.
    std::vector<Cell> arrayCells;
};

int WriteStartWorkProgram(Machine& machine, LaserOutputModule& module, const StartWorkJob& job, shell::TextFile& file);

}  // namespace machine
