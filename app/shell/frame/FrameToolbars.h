#pragma once
// The frame's five toolbars: bar numbers, resources, titles, buttons (0 is a separator) and
// where each docks.
#include <string>
#include <vector>

#include <QSize>
#include <Qt>

class QToolBar;

namespace shell {}

namespace orvane {

using namespace ::shell;

struct ToolbarDefinition {
    int barNumber;
    int resource;
    const char* title;
    std::vector<int> buttons;
    QSize buttonSize;
};

// In the order the frame creates them: Standard, Technics, Edit, Align, layers.
const std::vector<ToolbarDefinition>& FrameToolbars();

constexpr int kStandardBar = 59392;
constexpr int kTechnicsBar = 59400;
constexpr int kEditBar = 59397;
constexpr int kAlignBar = 59398;
constexpr int kLayersBar = 59399;
constexpr int kStatusBar = 59393;
constexpr int kTabDockingBar = 32789;
constexpr int kAttribBar = 32790;

// The command of the layers bar's button for layer code 170: outside the range the view routes,
// the button was dead; it carries the number the command table registers that layer under.
constexpr int kLayer170Command = 7626;

// The command numbers of a bar's buttons, 0 for each separator.
std::vector<int> DumpToolbar(const QToolBar& bar);

}  // namespace orvane
