#pragma once
// Cut-packing mode: between mc_begin_cut and mc_end_cut the lines, their speeds, laser changes
// and extended outputs go into the batch frame, which goes to the board as one batch command
// each time it is full.
namespace kmx {

bool CutPackingActive();
// A stop: the mode ends and the words not yet sent are dropped.
void EndCutPacking();

}  // namespace kmx
