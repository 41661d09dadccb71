// The exports: C linkage, and nothing thrown gets out.
#include "halftone/HalftoneMessages.h"
#include "halftone/HalftoneRun.h"
#include "halftone/halftone.h"
#include "platform/ui/ModalRunner.h"

using namespace halftone;

namespace {

// Even the box may fail for want of memory; the failure is then reported by the result alone.
void ReportMemoryFailure() noexcept {
    try {
        ShowHalftoneBox(kMemoryError, MB_ICONERROR);
    } catch (...) {}
}

// Nothing but a lack of memory is thrown on purpose; anything else fails the call the same way.
template <class Step>
int Guarded(Step&& step) noexcept {
    try {
        return step();
    } catch (...) {
        ReportMemoryFailure();
    }
    return kFailed;
}

}  // namespace

extern "C" {

int HT_LoadImage(const char* path, double widthMm, double heightMm) {
    return Guarded([&] { return load_image(path, widthMm, heightMm); });
}

int HT_Init(float dotsPerMmX, float dotsPerMmY, float scanGapMm) {
    return Guarded([&] { return init_halftone(dotsPerMmX, dotsPerMmY, scanGapMm); });
}

int HT_HalfTone(int dotSize) {
    return Guarded([&] { return run_halftone(dotSize); });
}

}  // extern "C"
