#pragma once
#include <cstdint>
#include <span>

// Cut-packing mode: between mc_begin_cut and mc_end_cut the lines, their speeds, laser changes
// and extended outputs go into the batch frame, which goes to the board as one batch command
// each time it is full.
namespace kmx {

bool CutPackingActive();
// A stop: the mode ends and the words not yet sent are dropped.
void EndCutPacking();
// The end of a described path: the caller's words not yet sent are dropped, the mode stays.
void DiscardCutPackingWords();
// Posts words as one batch command (at most 64): -1 for a closed board or a failed post.
int SendBatchWords(std::span<const int32_t> words);

}  // namespace kmx
