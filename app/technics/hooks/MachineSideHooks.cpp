/*
 * Keeps the installed hooks, or falls back to ones that change nothing, so callers need no null
 * test.
 */
#include "app/technics/hooks/MachineSideHooks.h"

namespace technics {

namespace {

class NeutralHooks : public MachineSideHooks {
public:
    // Neutral for an added offset, as 1.0 is for a factor: a power of 80 stays 80.
    double OffsetLaserPower() const override { return 0.0; }
    double OffsetWorkSpeedPer() const override { return 1.0; }
    void ResetCorrections() override {}
    void ReloadWorkSettings() override {}
};

NeutralHooks g_neutralHooks;
MachineSideHooks* g_hooks = nullptr;

}  // namespace

void SetMachineSideHooks(MachineSideHooks* hooks) { g_hooks = hooks; }

MachineSideHooks& GetMachineSideHooks() { return g_hooks ? *g_hooks : g_neutralHooks; }

}  // namespace technics
