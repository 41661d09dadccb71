#pragma once
// The drawing, view and editing commands of the program: which command class serves which menu
// and toolbar number (RegisterCommands), and the routing of the numbers 7000 to 8000 to the core's
// command manager (OnCommandRange, OnUpdateCommandRange, RestoreSelectTool).
//
// A row whose class cannot be created here (its library or its issue has not landed) is skipped
// and logged; start-up goes on with the rest. Failed calls on the command manager or on a
// command raise com::ComError; the view's slots report them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/CommandInterfaces.h"
#include "platform/com/Guid.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// The selection command, current after start-up and after every one-shot command.
constexpr int32_t kSelectCommand = 7007;
// Layer code 170 has no number of its own in the routed range; it shares 7626 with the 17th
// button of the layers toolbar.
constexpr int32_t kLayer170Number = 7626;
constexpr int32_t kFirstRoutedCommand = 7000;
constexpr int32_t kLastRoutedCommand = 8000;

// What a row sets on its command, and whether before or after adding it.
enum class CommandParameter {
    None,
    LayerCode,      // IChangeLayerCmd::LayerCode = value, before adding
    SimpleLine,     // INewCreateLineCmd::SetIsSimpleLine(true), before adding
    ImportFormats,  // IImportFileData: formats = value, extern formats = extraValue (0: not set), after
    AlignMode,      // IElementAlignCmd::AlignMode = value, after adding
    MoveTableOff,   // IMapArrayCmd::IsMoveTable = false, before adding
};

struct CommandRow {
    int32_t number;
    // The class in the command library, or null for a class named by its ProgID only.
    const CLSID* classId;
    const char* className;
    CommandParameter parameter = CommandParameter::None;
    int32_t value = 0;
    int32_t extraValue = 0;
};

// The whole registration for a "MainFaceType", in order.
std::vector<CommandRow> CommandTableOfFace(int32_t mainFaceType);

// Registers every row that can be created under its number; returns the numbers registered, in
// order. Nothing happens without an application.
std::vector<int32_t> RegisterCommands(IZvApplication* application, int32_t mainFaceType);

// The routed range: a tool becomes current after the current one is deactivated, then gets its
// OnClick; a plain command just runs. False when the number has no command.
bool OnCommandRange(IZvApplication* application, int32_t number);

// The state of a routed number's menu item or button.
struct CommandState {
    bool registered = false;
    bool tool = false;
    bool enabled = true;
    bool checked = false;
};
CommandState OnUpdateCommandRange(IZvApplication* application, int32_t number);

// Hands the current tool back to the selection command after the frame commands and the
// one-shot commands that need it.
void RestoreSelectTool(IZvApplication* application, int32_t number);
// Deactivates the current tool and makes the selection command current, without its OnClick.
void MakeSelectToolCurrent(IZvApplication* application);

}  // namespace orvane
