#pragma once
// Apply of the "Lead In/Out Options" dialog: writes the dialog's lead-line definition into every
// selected technics path (a plain graphics contour is first replaced by a machine-engrave entity),
// rebuilds the paths, re-selects them and stores the values as the operator's new defaults; with
// Calculate cleared it removes the lead lines of the selected machine-engrave entities instead.
//
// Either way the run is one undo step: the replacements and the state of every changed entity
// before and after. Entities on locked layers and entities without technics properties are passed
// over. The caller has checked that every text reads as a number.
#include <cstdint>
#include <string>

#include "commands/base/DrawingAccess.h"

namespace kestrix {

// The dialog's values as the operator left them.
struct LeadOptionValues {
    int32_t calculate = 0;
    int16_t inType = 0;
    std::string inLength = "2.00";
    std::string inAngle = "90.00";
    int16_t outType = 0;
    std::string outLength = "2.00";
    std::string outAngle = "90.00";
    int16_t direction = 0;  // 0 right, 1 left
    int32_t closing = 0;    // 0 overlap, 1 gap left
    std::string overlap = "0.00";
};

// The settings section the dialog reads its defaults from and Apply writes them to.
inline constexpr char kLeadOptionsSection[] = "AddInOutLead";

// A core graphics entity that is not (yet) a machine-engrave entity.
bool IsPlainGraphics(IUxDbEntity* entity);

void ApplyLeadOptions(IZvApplication* app, const LeadOptionValues& values);

}  // namespace kestrix
