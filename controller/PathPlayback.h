#pragma once
// The continuous-path planner as the sender thread and the stops see it.
namespace kmx {

// Three playback steps, run by the sender thread at every turn.
void PlaybackTurn();
// True while a curve is open, or closed and not yet played (and sent).
bool PlaybackPending();
// A continuous curve is open, waiting or playing (check_batch_done answers 1).
bool PathCurveActive();
// The board has run the whole batch: a run whose description is done ends, so that the next
// path waits for its own start.
void EndDescribedRun();
// A stop: planner stopped, curves and the playback's unsent words dropped, no curve open.
void ResetPathPlanner();
// Back to the planner of a freshly loaded library (settings included).
void ReloadPathPlanner();

}  // namespace kmx
