#pragma once
// The laser over a pause. A paused board stands wherever the pause caught it, in the middle of a
// cut, a scan line or a shot's dwell, and a beam left on there burns the work for as long as the
// pause lasts (a tracking laser at its corner power, the speed being nought). So the laser goes
// off with every pause, sent past everything queued, and comes back in the mode the board had in
// force with the resume, before the board goes on: the rest of the cut, the line or the dwell then
// runs lit as planned, and the dwell only for the time it had left (the board holds a delay's
// time while paused).
//
// The mode in force comes from what the library itself queued: every laser-mode change and every
// delay it hands to the board's batch FIFO is noted with the number of batch motions queued
// before it, and the board's command counter (register 0x800, which counts the batch motions it
// has run) then says how far the board has come. Between two motions the board runs everything
// at once but a delay; where the stretch the board is in holds a delay in another mode than the
// stretch ends in (a shot: laser on, dwell, laser off), the pause looks at the board just before
// it: no axis running then, no motion finished meanwhile and the axes where they stood is the
// board standing in that delay. What stays in doubt is taken as dark, unless the board's
// laser-mode register (0x700, which a board need not have) names one of the modes in doubt.
#include "controller/BoardCommand.h"

namespace kmx {

// A command that went into the host queue (the batch FIFO's way), with the batch motions queued
// before it; a batch frame's own lines are among them. Only laser-mode changes and delays are
// kept.
void NoteQueuedCommand(const board_command& command, int motionsQueued);
// A laser-mode command sent past the queue: the board has that mode now.
void NoteDirectLaserMode(int mode);
// A stop, a board opened or a counter set: nothing noted stands, and the laser is taken as off.
void ForgetQueuedLaser();

// Sends the pause; the first pause of a hold switches the laser off and keeps the mode the board
// had in force. A second pause sends only the pause.
int PauseHoldingTheLaser();
// Before the resume command: switches the kept mode on again; the hold ends.
void ReleaseLaserForResume();

}  // namespace kmx
