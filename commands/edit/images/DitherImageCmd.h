#pragma once
// The halftone command: turns the one selected picture (on an unlocked layer) into a one-bit
// halftone made for engraving. The picture goes to a working bitmap under a name of its own in the
// process's private temporary folder (removed on every way out), the operator chooses the dot size
// and the scan gap, the halftone library screens it at the pulse resolution of the main two-axis
// system, and its result replaces the picture as one undo step, with the picture's rotation, its
// vertical mirror and its reverse flag put back and its horizontal mirror turned over (the
// library's bitmap is upside down).
//
// The result is read only after the library said it is complete: an error (the library shows its
// message) or a cancel leaves the picture and the undo stack as they were. Pulse lengths that are
// no positive numbers are refused with "Please enter a number." before the library is called.
#include <cstdint>
#include <optional>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

// Dots per millimetre for a pulse length: the whole part of its inverse; nothing for a length that
// is not a positive finite number, or one so small that the count overflows.
std::optional<int32_t> PulsesPerMillimetre(double pulseLength);

class DitherImageCmd final : public CommandObject<CLSID_DitherImageCmd, IDitherImageCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
