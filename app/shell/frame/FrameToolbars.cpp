/*
 * Holds the fixed layout of the frame's toolbars and can list the buttons of a live bar in the
 * same form. The frame builds its bars from the table, with command numbers as the link to icons,
 * texts and handlers.
 */
#include "app/shell/frame/FrameToolbars.h"

#include <QAction>
#include <QToolBar>

#include "shell/localisation/ControlNumbers.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

const std::vector<ToolbarDefinition>& FrameToolbars() {
    // Order matters twice: DockToolbars pairs bars with dock areas by position, and the layers bar
    // takes its layer codes from button positions. kLayer170Command stands at index 16, which
    // gives 10 * 17 = 170.
    static const std::vector<ToolbarDefinition> bars = {
        {kStandardBar,
         4004,
         "Standard",
         {6030, 6060, 6040, 0, 7104, 0, 7114, 7007, 7014, 7013, 7015, 7010, 7009, 0, 7029, 7030},
         {16, 16}},
        {kTechnicsBar, 4006, "Technics", {7037, 7040, 7100, 0, 6070, 6110, 6090}, {16, 15}},
        {kEditBar,
         4003,
         "Edit",
         {7099, 7017, 7098, 7024, 7050, 0, 7097, 7103, 7035, 7512, 7033, 0, 7096, 7510, 0, 7076, 7315, 7311},
         {16, 16}},
        {kAlignBar, 157, "Align", {7053, 7054, 7055, 7056, 7058, 7057, 7059, 0, 7625}, {16, 15}},
        {kLayersBar,
         4007,
         "layers",
         {7601,
          7602,
          7603,
          7604,
          7605,
          7606,
          7607,
          7608,
          7609,
          7610,
          7611,
          7612,
          7613,
          7615,
          7616,
          7617,
          kLayer170Command,
          7618,
          7619,
          7620},
         {16, 15}},
    };
    return bars;
}

std::vector<int> DumpToolbar(const QToolBar& bar) {
    std::vector<int> numbers;
    // An action without a number becomes -1, so each action keeps its place in the list.
    for (const QAction* action : bar.actions())
        numbers.push_back(action->isSeparator() ? 0 : ControlNumber(action).value_or(-1));
    return numbers;
}

}  // namespace orvane
