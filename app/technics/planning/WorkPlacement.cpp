/*
 * Holds the one installed placement source and asks it afresh on every query, answering all-zero,
 * unplaced values while none is installed.
 */
#include "app/technics/planning/WorkPlacement.h"

namespace technics {

namespace {

const WorkPlacementSource* g_source = nullptr;

}  // namespace

void SetWorkPlacementSource(const WorkPlacementSource* source) { g_source = source; }

const WorkPlacementSource* CurrentWorkPlacementSource() { return g_source; }

WorkPlacement GetWorkPlacement() { return g_source ? g_source->GetWorkPlacement() : WorkPlacement{}; }

}  // namespace technics
