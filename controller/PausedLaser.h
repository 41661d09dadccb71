#pragma once
// The laser over a pause. A paused board stands wherever the pause caught it, in the middle of a
// cut, a scan line or a shot's dwell, and a beam left on there burns the work for as long as the
// pause lasts (a tracking laser at its corner power, the speed being nought). So the laser the
// board has on goes off with the pause, sent past everything queued, and comes back in the same
// mode with the resume, before the board goes on: the rest of the cut, the line or the dwell then
// runs lit as planned, and the dwell only for the time it had left (the board holds a delay's
// time while paused).
namespace kmx {

// After the pause command: switches the laser off when the board has it on, and keeps its mode.
// A second pause keeps the mode the first one found.
void HoldLaserForPause();
// Before the resume command: switches the kept mode on again.
void ReleaseLaserForResume();

}  // namespace kmx
