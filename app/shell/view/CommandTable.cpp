/*
 * Builds the rows that tie command numbers to COM classes, registers one object for each usable
 * row with the application's command manager, and later runs or queries commands by number.
 * Nothing is remembered here between calls: the registered commands and the current tool live in
 * the manager, which is fetched anew each time. RegisterCommands therefore has to run before a
 * number can be found by OnCommandRange, OnUpdateCommandRange or the select-tool functions.
 * Whether a command is a tool is decided by asking its object for ITool, not by the table. A row
 * that fails to register is logged and skipped, while most failures of manager calls are thrown.
 */
#include "app/shell/view/CommandTable.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>

#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr DWORD kCreationContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr int32_t kAlternativeFace = 5;
constexpr int32_t kImportFormatsOfAlternativeFace = 364;
constexpr int32_t kImportFormats = 492;
constexpr int32_t kImportExternFormats = 8160;
// Used for a row whose classId is null, which in this table is number 7628 alone.
constexpr char16_t kMarkTextProgId[] = u"Marrowby.CreateMarkTextCmd";

// The name serves twice, as the CLSID_ symbol and as the text for the log. The row keeps
// CommandParameter::None, so a command that needs a parameter has to be written out in full
// instead.
#define KESTRIX_ROW(number, name) \
    CommandRow { number, &CLSID_##name, #name }

// Numbers and layer codes do not run in step, so a code cannot be computed from a number by one
// formula. All these rows share one class, and each becomes an object of its own that differs by
// its code.
void AddLayerRows(std::vector<CommandRow>& rows) {
    auto layer = [&](int32_t number, int32_t code) {
        rows.push_back({number, &CLSID_ChangeLayerCmd, "ChangeLayerCmd", CommandParameter::LayerCode, code});
    };
    // Gives codes 10 to 130: 7601 becomes 10 and 7613 becomes 130. The next code, 140, belongs to
    // 7615, because 7614 is not used.
    for (int32_t number = 7601; number <= 7613; ++number) layer(number, 10 * (number - 7600));
    layer(7615, 140);
    layer(7616, 150);
    layer(7617, 160);
    layer(kLayer170Number, 170);
    layer(7618, 180);
    layer(7619, 190);
    layer(7620, 200);
    // Gives codes 210 to 240: 7621 becomes 210 and 7624 becomes 240. The number after these, 7625,
    // is the layer properties command and carries no code.
    for (int32_t number = 7621; number <= 7624; ++number) layer(number, 210 + 10 * (number - 7621));
    layer(7600, 0);
}

// Mode 0 goes to 7053 and mode 6 to 7059. The next number, 7060, is taken by ElementOrderCmd, so
// the range cannot grow upwards.
void AddAlignRows(std::vector<CommandRow>& rows) {
    for (int32_t mode = 0; mode <= 6; ++mode)
        rows.push_back({7053 + mode, &CLSID_ElementAlignCmd, "ElementAlignCmd", CommandParameter::AlignMode, mode});
}

// The second call is made only when the first succeeded and the row has extern formats; an
// extraValue of 0 leaves the object's own setting untouched.
HRESULT SetImportFormats(IImportFileData* import, const CommandRow& row) {
    HRESULT hr = import->SetSupportFileFormat(row.value);
    if (SUCCEEDED(hr) && row.extraValue != 0) hr = import->SetSupportExternFileFormat(row.extraValue);
    return hr;
}

// Asks the object for the row's parameter interface and hands it to `set`.
template <class Interface, class Setter>
HRESULT SetThrough(IUnknown* object, Setter set) {
    // Holds the reference for the length of the setter call and releases it on return, so a setter
    // must not keep the raw pointer.
    com::ComPtr<Interface> target;
    const HRESULT hr = object->QueryInterface(Interface::iid, target.PutVoid());
    if (FAILED(hr)) return hr;
    return set(target.Get());
}

// Parameter interfaces of classes that have not landed are not declared yet; such a class cannot
// be created either, so the rows never get this far. Should one be created before its interface
// is declared here, the row is refused rather than registered with the wrong parameter.
HRESULT SetParameter(IUnknown* object, const CommandRow& row) {
    switch (row.parameter) {
    case CommandParameter::None:
        return S_OK;
    case CommandParameter::SimpleLine:
        return SetThrough<INewCreateLineCmd>(
            object, [](INewCreateLineCmd* line) { return line->SetIsSimpleLine(VARIANT_TRUE); });
    case CommandParameter::ImportFormats:
        return SetThrough<IImportFileData>(object,
                                           [&row](IImportFileData* import) { return SetImportFormats(import, row); });
    case CommandParameter::LayerCode:
        return SetThrough<IChangeLayerCmd>(object,
                                           [&row](IChangeLayerCmd* layer) { return layer->put_LayerCode(row.value); });
    case CommandParameter::AlignMode:
        return SetThrough<IElementAlignCmd>(
            object, [&row](IElementAlignCmd* align) { return align->put_AlignMode(row.value); });
    case CommandParameter::MoveTableOff:
        return SetThrough<IMapArrayCmd>(object,
                                        [](IMapArrayCmd* array) { return array->put_IsMoveTable(VARIANT_FALSE); });
    default:
        return E_NOINTERFACE;
    }
}

// Decides on which side of ICommandManager::Add the parameter is set. None counts as before, which
// is harmless because SetParameter then returns S_OK at once.
bool SetBeforeAdding(CommandParameter parameter) {
    return parameter != CommandParameter::ImportFormats && parameter != CommandParameter::AlignMode;
}

// Returns null when the class cannot be found or created, with the reason in hr. The object is
// requested as IUnknown, so the caller still has to ask for ICommand.
com::ComPtr<IUnknown> CreateCommandObject(const CommandRow& row, HRESULT& hr) {
    CLSID classId{};
    if (row.classId) {
        classId = *row.classId;
    } else {
        hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(kMarkTextProgId), &classId);
        if (FAILED(hr)) return nullptr;
    }
    com::ComPtr<IUnknown> object;
    hr = CoCreateInstance(classId, nullptr, kCreationContext, IID_IUnknown, object.PutVoid());
    return object;
}

void LogSkippedRow(const CommandRow& row, const char* step, HRESULT hr) {
    qWarning("Command %d (%s) is not registered: %s failed with %s", row.number, row.className, step,
             com::DescribeResult(hr).c_str());
}

// Never returns null: a call that succeeds without giving a manager is raised as E_POINTER.
// Callers can use the result unchecked.
com::ComPtr<ICommandManager> CommandManager(IZvApplication* application) {
    com::ComPtr<ICommandManager> manager;
    com::ThrowIfFailed(application->GetCommandManager(manager.Put()), IID_IZvApplication);
    if (!manager) throw com::ComError(E_POINTER, IID_IZvApplication);
    return manager;
}

// A null result means that the number has no command, which callers must test for; a failed call
// throws instead.
com::ComPtr<ICommand> FindCommand(ICommandManager* manager, int32_t number) {
    com::ComPtr<ICommand> command;
    com::ThrowIfFailed(manager->FindCommand(number, command.Put()), IID_ICommandManager);
    return command;
}

// Null stands for both a missing command and a plain one. The query's result is dropped because a
// refusal is the normal answer of a command that is not a tool.
com::ComPtr<ITool> AsTool(ICommand* command) {
    com::ComPtr<ITool> tool;
    if (command) command->QueryInterface(ITool::iid, tool.PutVoid());
    return tool;
}

void DeactivateCurrentTool(ICommandManager* manager) {
    com::ComPtr<ITool> current;
    com::ThrowIfFailed(manager->get_CurrentTool(current.Put()), IID_ICommandManager);
    VARIANT_BOOL ignored = VARIANT_FALSE;
    // Neither the returned flag nor the result is looked at, so a tool cannot hold up the switch
    // to the next one.
    if (current) current->Deactivate(&ignored);
}

// COM promises equal pointers for one object only when both come from a query for IUnknown.
// Pointers to its other interfaces may differ, so comparing those directly could miss a match.
com::ComPtr<IUnknown> Identity(IUnknown* object) {
    com::ComPtr<IUnknown> identity;
    if (object) object->QueryInterface(IID_IUnknown, identity.PutVoid());
    return identity;
}

// These numbers bring the selection back without a look at the manager, so they need not be
// registered. All but 7310 lie below the routed range.
bool RestoresAlways(int32_t number) {
    static constexpr int32_t kNumbers[] = {6030, 6040, 6060, 6070, 6090, 6110, 7310};
    return std::find(std::begin(kNumbers), std::end(kNumbers), number) != std::end(kNumbers);
}

// For these numbers RestoreSelectTool also checks the registered object: one that offers ITool has
// just become current and must stay so.
bool RestoresAfterPlainCommand(int32_t number) {
    static constexpr int32_t kNumbers[] = {7104, 7510, 7311, 7315, 7096, 7033, 7035, 7103, 7100};
    return std::find(std::begin(kNumbers), std::end(kNumbers), number) != std::end(kNumbers);
}

}  // namespace

std::vector<CommandRow> CommandTableOfFace(int32_t mainFaceType) {
    std::vector<CommandRow> rows;
    AddLayerRows(rows);
    rows.push_back(KESTRIX_ROW(7625, LayerPropCmd));
    const bool alternative = mainFaceType == kAlternativeFace;
    // Face type 5 gets its own format value and an extraValue of 0, so SetImportFormats skips the
    // extern formats for it.
    rows.push_back({7104, &CLSID_ImportFileData, "ImportFileData", CommandParameter::ImportFormats,
                    alternative ? kImportFormatsOfAlternativeFace : kImportFormats,
                    alternative ? 0 : kImportExternFormats});
    rows.push_back(KESTRIX_ROW(7105, ExportFileCmd));
    rows.push_back(KESTRIX_ROW(kSelectCommand, SelectCommand));
    rows.push_back(KESTRIX_ROW(7014, ZoomInCmd));
    rows.push_back(KESTRIX_ROW(7013, ZoomOutScaleCmd));
    rows.push_back(KESTRIX_ROW(7015, MovePanCmd));
    rows.push_back(KESTRIX_ROW(7010, ZoomWholeTableCmd));
    rows.push_back(KESTRIX_ROW(7009, ZoomWholeCmd));
    rows.push_back(KESTRIX_ROW(7510, MoveDataToTableCenterCmd));
    rows.push_back(KESTRIX_ROW(7029, UndoCmd));
    rows.push_back(KESTRIX_ROW(7030, RedoCmd));
    // Shares its class with 7098; the SimpleLine parameter is what sets the two objects apart.
    rows.push_back({7099, &CLSID_NewCreateLineCmd, "NewCreateLineCmd", CommandParameter::SimpleLine});
    rows.push_back(KESTRIX_ROW(7017, NewEnvelopeCmd));
    rows.push_back(KESTRIX_ROW(7098, NewCreateLineCmd));
    rows.push_back(KESTRIX_ROW(7024, NewEllipseCmd));
    rows.push_back(KESTRIX_ROW(7008, NewBezierCurveCmd));
    rows.push_back(KESTRIX_ROW(7050, CreateTextCmd));
    rows.push_back({7628, nullptr, "CreateMarkTextCmd"});
    rows.push_back(KESTRIX_ROW(7096, ArrayCopyElementCmd));
    // Number 7097 exists for every face type, but types 0 and 5 get a different class from the
    // rest.
    if (mainFaceType == 0 || alternative) {
        rows.push_back(KESTRIX_ROW(7097, RotationElementCmd));
    } else {
        rows.push_back(KESTRIX_ROW(7097, SimpleRotationCmd));
    }
    rows.push_back(KESTRIX_ROW(7103, MirrorElementVCmd));
    rows.push_back(KESTRIX_ROW(7035, MirrorElementHCmd));
    rows.push_back(KESTRIX_ROW(7033, SetSelectedElementSizeCmd));
    rows.push_back(KESTRIX_ROW(7512, EditCurveCmd));
    rows.push_back(KESTRIX_ROW(7114, RefreshViewCmd));
    rows.push_back(KESTRIX_ROW(7011, SplitCurveByPointCmd));
    AddAlignRows(rows);
    rows.push_back(KESTRIX_ROW(7310, CheckDataOverlapCmd));
    rows.push_back(KESTRIX_ROW(7311, SmoothLineCmd));
    rows.push_back(KESTRIX_ROW(7315, BufferCmd));
    rows.push_back(KESTRIX_ROW(7312, CombineNearestLineCmd));
    rows.push_back(KESTRIX_ROW(7051, Convert2CurveCmd));
    rows.push_back(KESTRIX_ROW(7060, ElementOrderCmd));
    rows.push_back(KESTRIX_ROW(7076, ReverseColorCmd));
    rows.push_back(KESTRIX_ROW(7031, DitherImageCmd));
    rows.push_back(KESTRIX_ROW(7037, ModifyTechnicsPathCmd));
    rows.push_back(KESTRIX_ROW(7040, MoveLaserOrgPositionCmd));
    rows.push_back({7100, &CLSID_MapArrayCmd, "MapArrayCmd", CommandParameter::MoveTableOff});
    return rows;
}

// The returned list can be shorter than the table, since a number enters it only after its row has
// passed every step. An exception from the manager leaves the rows added so far in place.
std::vector<int32_t> RegisterCommands(IZvApplication* application, int32_t mainFaceType) {
    std::vector<int32_t> registered;
    if (!application) return registered;
    const auto manager = CommandManager(application);
    for (const CommandRow& row : CommandTableOfFace(mainFaceType)) {
        HRESULT hr = S_OK;
        const auto object = CreateCommandObject(row, hr);
        com::ComPtr<ICommand> command;
        if (object) hr = object->QueryInterface(ICommand::iid, command.PutVoid());
        if (!command) {
            // hr can still hold success when no object or interface came back, so E_NOINTERFACE is
            // logged in that case.
            LogSkippedRow(row, "creation", FAILED(hr) ? hr : E_NOINTERFACE);
            continue;
        }
        const bool before = SetBeforeAdding(row.parameter);
        if (before && FAILED(hr = SetParameter(object.Get(), row))) {
            LogSkippedRow(row, "setting its parameter", hr);
            continue;
        }
        if (FAILED(hr = manager->Add(command.Get(), row.number))) {
            // Takes the description left by the failed call and drops it; the log line is built
            // from the result code alone.
            com::TakeErrorDescription();
            LogSkippedRow(row, "adding", hr);
            continue;
        }
        // The command is already in the manager here, so a failure has to take it out again;
        // otherwise the number would run a command without its parameter.
        if (!before && FAILED(hr = SetParameter(object.Get(), row))) {
            LogSkippedRow(row, "setting its parameter", hr);
            com::ThrowIfFailed(manager->RemoveCommand(command.Get()), IID_ICommandManager);
            continue;
        }
        registered.push_back(row.number);
    }
    return registered;
}

// Returns true once the command has run; a failure on the way is thrown, and then the selection
// tool is not restored.
bool OnCommandRange(IZvApplication* application, int32_t number) {
    if (!application) return false;
    const auto manager = CommandManager(application);
    const auto command = FindCommand(manager.Get(), number);
    if (!command) return false;
    if (const auto tool = AsTool(command.Get())) {
        // The old tool is deactivated while it is still current, before the new one takes its
        // place. This also happens when the chosen tool is the current one.
        DeactivateCurrentTool(manager.Get());
        com::ThrowIfFailed(manager->put_CurrentTool(tool.Get()), IID_ICommandManager);
    }
    com::ThrowIfFailed(command->OnClick(), ICommand::iid);
    // Comes after OnClick, so a one-shot command finishes its work before the current tool
    // changes.
    RestoreSelectTool(application, number);
    return true;
}

// Without an application or a command the defaults are returned: not registered, yet enabled.
// Callers have to look at registered first.
CommandState OnUpdateCommandRange(IZvApplication* application, int32_t number) {
    CommandState state;
    if (!application) return state;
    const auto manager = CommandManager(application);
    const auto command = FindCommand(manager.Get(), number);
    if (!command) return state;
    state.registered = true;
    // Out values start from the states a command that does not set them would leave.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    com::ThrowIfFailed(command->get_Enabled(&enabled), ICommand::iid);
    state.enabled = enabled != VARIANT_FALSE;
    if (const auto tool = AsTool(command.Get())) {
        state.tool = true;
        com::ComPtr<ITool> current;
        com::ThrowIfFailed(manager->get_CurrentTool(current.Put()), IID_ICommandManager);
        // Only a tool can be checked, and only while it is the manager's current one.
        state.checked = current && Identity(current.Get()).Get() == Identity(tool.Get()).Get();
    }
    return state;
}

void MakeSelectToolCurrent(IZvApplication* application) {
    if (!application) return;
    const auto manager = CommandManager(application);
    DeactivateCurrentTool(manager.Get());
    // The temporary from FindCommand lives until the end of this statement, and AsTool returns a
    // reference of its own. If 7007 is not registered, select is null and the manager is given
    // null as its current tool.
    const auto select = AsTool(FindCommand(manager.Get(), kSelectCommand).Get());
    com::ThrowIfFailed(manager->put_CurrentTool(select.Get()), IID_ICommandManager);
}

// For example, 7310 restores at once, 7096 only if its registered command is not a tool, and 7014
// is in neither list and leaves the current tool alone.
void RestoreSelectTool(IZvApplication* application, int32_t number) {
    if (!application) return;
    bool restore = RestoresAlways(number);
    if (!restore && RestoresAfterPlainCommand(number)) {
        const auto command = FindCommand(CommandManager(application).Get(), number);
        restore = command && !AsTool(command.Get());
    }
    if (restore) MakeSelectToolCurrent(application);
}

}  // namespace orvane
