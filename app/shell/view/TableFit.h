#pragma once
// The whole work table in the view with its rulers' labels whole. The command library's zoom to
// the table leaves a twentieth of the table beside it, which on a low window (800 x 600) is fewer
// pixels than the labels take: the Y ruler showed "00" for 500 and the unit mark was cut. These
// widen that margin to the labels' room where it is less, and leave it as it is elsewhere.
#include <array>
#include <optional>

#include "core/interfaces/ApplicationInterfaces.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// Half the width of the head's mark, pixels. The table's labels stand a pixel clear of it, beyond
// their 1 mm gap where that is narrower: at home the mark covered the last digit of the Y ruler's
// top label.
inline constexpr double kHeadMarkRadius = 8.0;

// The device units beside the table that its rulers' labels take, for a table of that height.
int RulerRoom(LONG tableHeight);

// The command library's zoom to the table, then WidenForRulers. Redraws the view.
void ShowWholeTable(IZvApplication* application);
// Widens the visible bounds, kept centred, until the table has the labels' room on every side,
// when the view shows the whole table; redraws the view when it widened them.
void WidenForRulers(IZvApplication* application);

// The visible bounds (x1, x2, y1, y2) that the last whole-table fit left, or none.
using VisibleWindow = std::array<double, 4>;
std::optional<VisibleWindow> WholeTableWindow();
VisibleWindow VisibleWindowOf(IZvApplication* application);

}  // namespace orvane
