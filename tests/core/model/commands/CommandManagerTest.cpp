/*
 * These tests drive a command manager through its interface and check what it calls on commands
 * and tools. Fake commands and tools write each call of interest as text into one journal owned by
 * the fixture, so comparing the journal checks the calls, their arguments and their order at once.
 * Registration logs OnCreate, a translated window message logs a tool call, and RemoveAll or the
 * manager's last release logs Exit. Tests interested in later calls clear the journal after
 * registering. Reference counts show whether the manager has let go of an object.
 */
#include <QCursor>
#include <QGuiApplication>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/WindowMessages.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;
using Journal = std::vector<std::string>;

// The test's own pointer is part of the count: 1 means that nobody else holds the object, 2 that
// the manager holds it once as well.
template <class T>
ULONG RefsOf(const com::ComPtr<T>& object) {
    return RefCount(object->Identity());
}

// Joins the arguments with commas and no spaces, so {0, 5, 10, 20} gives "OnMouseDown(0,5,10,20)".
// Expected strings must match this form exactly.
std::string Call(const std::string& name, std::initializer_list<LONG> args = {}) {
    std::string text = name + "(";
    for (auto it = args.begin(); it != args.end(); ++it) text += (it == args.begin() ? "" : ",") + std::to_string(*it);
    return text + ")";
}

// A command that writes what the manager calls on it into a journal shared with the test.
template <class... Interfaces>
class FakeCommandOf : public com::Object<com::NoModule, Interfaces...> {
public:
    // The journal is kept by reference and must outlive the command, which may still log Exit when
    // the manager is destroyed.
    FakeCommandOf(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    com::Bstr name, category;
    VARIANT_BOOL enabled = VARIANT_TRUE;

    // Logs whether an application was passed rather than which one, as the journal holds plain
    // text.
    HRESULT OnCreate(IZvApplication* pApp) {
        Log(pApp ? "OnCreate(app)" : "OnCreate(null)");
        return S_OK;
    }
    // Not logged, like the getters below, so the journal cannot show whether the manager called
    // it.
    HRESULT OnClick() { return S_OK; }
    // Left out of the journal on purpose of comparison: a tool may be asked for its state before a
    // message, and the expected journals list just the resulting call.
    HRESULT get_Enabled(VARIANT_BOOL* pVal) {
        *pVal = enabled;
        return S_OK;
    }
    HRESULT get_Checked(VARIANT_BOOL*) { return E_NOTIMPL; }
    // The caller receives its own copy and must free it, as is the rule for a BSTR returned
    // through a pointer.
    HRESULT get_Name(BSTR* pVal) {
        *pVal = name.Copy();
        return S_OK;
    }
    HRESULT get_Category(BSTR* pVal) {
        *pVal = category.Copy();
        return S_OK;
    }
    HRESULT get_Bitmap(OLE_HANDLE*) { return E_NOTIMPL; }
    HRESULT get_Tooltip(BSTR*) { return E_NOTIMPL; }
    HRESULT Exit() {
        Log("Exit");
        return S_OK;
    }

protected:
    void Log(const std::string& call) { journal_.push_back(label_ + "." + call); }

private:
    Journal& journal_;
    std::string label_;
};

using FakeCommand = FakeCommandOf<ICommand>;

// A tool: a command that also takes the window's input. `onMouseDown` runs inside OnMouseDown, for
// tools that change the manager while they handle a message; `failure` is what every input call
// answers.
class FakeTool : public FakeCommandOf<ICommand, ITool> {
public:
    using FakeCommandOf::FakeCommandOf;

    // The handle get_Cursor answers; 0 stands for a tool without a cursor of its own.
    OLE_HANDLE cursor = 0;
    std::function<void()> onMouseDown;
    HRESULT failure = S_OK;

    // Logged as plain "Cursor", without parentheses, and it answers S_OK even when `failure` is
    // set.
    HRESULT get_Cursor(OLE_HANDLE* pVal) override {
        Log("Cursor");
        *pVal = cursor;
        return S_OK;
    }
    HRESULT OnMouseDown(LONG button, LONG shift, LONG x, LONG y) override {
        Log(Call("OnMouseDown", {button, shift, x, y}));
        // Runs after the call is logged, so the entry comes before anything the callback causes.
        // The next line still reads a member, so the tool has to survive a callback that makes the
        // manager drop it.
        if (onMouseDown) onMouseDown();
        return failure;
    }
    HRESULT OnMouseMove(LONG button, LONG shift, LONG x, LONG y) override {
        Log(Call("OnMouseMove", {button, shift, x, y}));
        return failure;
    }
    HRESULT OnMouseUp(LONG button, LONG shift, LONG x, LONG y) override {
        Log(Call("OnMouseUp", {button, shift, x, y}));
        return failure;
    }
    HRESULT OnDblClick() override {
        Log("OnDblClick()");
        return failure;
    }
    HRESULT OnKeyDown(LONG keyCode, LONG shift) override {
        Log(Call("OnKeyDown", {keyCode, shift}));
        return failure;
    }
    HRESULT OnKeyUp(LONG keyCode, LONG shift) override {
        Log(Call("OnKeyUp", {keyCode, shift}));
        return failure;
    }
    // Refresh and Deactivate leave no journal entry, so putting another tool in place cannot
    // disturb the expected calls.
    HRESULT Refresh(OLE_HANDLE) override { return S_OK; }
    HRESULT Deactivate(VARIANT_BOOL*) override { return S_OK; }
};

// Each test gets a new manager and an empty journal. The helpers check that a call answers S_OK
// and return its result, so a null pointer from Find or Current means that nothing was found, not
// that the call failed.
class Manager : public testing::Test {
protected:
    // Leaving out the name or category passes a null pointer on to the Bstr, which the name
    // searches treat differently from an empty string.
    com::ComPtr<FakeCommand> NewCommand(const std::string& label, const char16_t* name = nullptr,
                                        const char16_t* category = nullptr) {
        auto command = com::MakeObject<FakeCommand>(journal_, label);
        command->name = com::Bstr(name);
        command->category = com::Bstr(category);
        return command;
    }
    com::ComPtr<FakeTool> NewTool(const std::string& label) { return com::MakeObject<FakeTool>(journal_, label); }

    com::ComPtr<ICommand> Find(LONG id) {
        com::ComPtr<ICommand> found;
        EXPECT_EQ(manager_->FindCommand(id, found.Put()), S_OK);
        return found;
    }
    LONG Count() {
        // Starts at -1 so that a call which answers S_OK without writing a count is not mistaken
        // for an empty manager.
        LONG count = -1;
        EXPECT_EQ(manager_->GetCommandItemCount(&count), S_OK);
        return count;
    }
    // The returned pointer holds a reference of its own. Used as a temporary, it is gone by the
    // end of the statement and does not affect a later RefsOf.
    com::ComPtr<ITool> Current() {
        com::ComPtr<ITool> tool;
        EXPECT_EQ(manager_->get_CurrentTool(tool.Put()), S_OK);
        return tool;
    }

    // Must stay declared before manager_: members are destroyed in reverse order, and the
    // manager's final release calls Exit on the commands left in it, which write here.
    Journal journal_;
    com::ComPtr<ICommandManager> manager_ = Make<ICommandManager>(CLSID_CommandManager);
};

// Two commands share number 7007. Both are kept and counted, but a search by number gives the
// first, while the second can still be reached by its index.
TEST_F(Manager, AddRegistersInOrderAndTheEarliestRegistrationOfANumberIsFound) {
    auto first = NewCommand("first"), second = NewCommand("second"), other = NewCommand("other");
    EXPECT_EQ(manager_->Add(first.Get(), 7007), S_OK);
    EXPECT_EQ(manager_->Add(second.Get(), 7007), S_OK);
    EXPECT_EQ(manager_->Add(other.Get(), 7100), S_OK);
    // A null command is refused and not registered, so the count below is 3 and not 4.
    EXPECT_EQ(manager_->Add(nullptr, 7200), E_INVALIDARG);

    // No application is wired to a manager made on its own.
    EXPECT_EQ(journal_, (Journal{"first.OnCreate(null)", "second.OnCreate(null)", "other.OnCreate(null)"}));
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Find(7007).Get(), first.Get());
    EXPECT_EQ(Find(7100).Get(), other.Get());
    // An unknown number is no error: Find has checked for S_OK, and the result is null.
    EXPECT_FALSE(Find(7999));

    com::ComPtr<ICommandItem> item;
    EXPECT_EQ(manager_->GetCommandItem(1, item.Put()), S_OK);
    com::ComPtr<ICommand> command;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->get_RefCommand(command.Put()), S_OK);
    EXPECT_EQ(command.Get(), second.Get());
    // With three items the valid indexes are 0 to 2, so these are the nearest ones outside. Both
    // answer S_OK with a null item, so a caller has to test the item and not the result code.
    for (LONG outside : {-1, 3}) {
        EXPECT_EQ(manager_->GetCommandItem(outside, item.Put()), S_OK);
        EXPECT_FALSE(item);
    }
    EXPECT_EQ(manager_->GetCommandItem(0, nullptr), E_POINTER);
    EXPECT_EQ(manager_->FindCommand(7007, nullptr), E_POINTER);
}

// Null and empty items are accepted with S_OK but not added, so of three calls one item is counted
// and one OnCreate is logged. The number set on the item is the one FindCommand matches.
TEST_F(Manager, AddCommandItemTakesOnlyItemsThatHoldACommand) {
    auto command = NewCommand("zoom");
    auto item = Make<ICommandItem>(CLSID_CommandItem);
    auto empty = Make<ICommandItem>(CLSID_CommandItem);
    // Starts at 0 so that the -1 of a new item is seen to have been written by get_ID.
    LONG id = 0;
    EXPECT_EQ(item->get_ID(&id), S_OK);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(item->get_ID(nullptr), E_POINTER);
    EXPECT_EQ(item->get_RefCommand(nullptr), E_POINTER);
    item->put_ID(7050);
    item->put_RefCommand(command.Get());

    EXPECT_EQ(manager_->AddCommandItem(empty.Get()), S_OK);
    EXPECT_EQ(manager_->AddCommandItem(nullptr), S_OK);
    EXPECT_EQ(manager_->AddCommandItem(item.Get()), S_OK);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(journal_, Journal{"zoom.OnCreate(null)"});
    EXPECT_EQ(Find(7050).Get(), command.Get());
}

// A null name or category is a search value in its own right: it matches a command whose string is
// null, and is neither a wildcard nor the same as "".
struct NameSearch {
    const char16_t* name;
    const char16_t* category;
    int found;  // index into the registered commands, -1 for none
};

class NameSearches : public Manager, public testing::WithParamInterface<NameSearch> {};

// Both strings have to match. "select" in "Graphics Operate" fits commands 3 and 4, which differ
// only in case, and the earlier one, 3, is found. "zoom" with an empty category finds nothing,
// although a command of that name exists.
TEST_P(NameSearches, MatchIgnoringCaseAndKeepNullApartFromEmpty) {
    const com::ComPtr<FakeCommand> commands[] = {
        NewCommand("zoom", u"zoom", u"view"),
        NewCommand("unnamed", nullptr, nullptr),
        NewCommand("blank", u"", u"Graphics Operate"),
        NewCommand("select", u"Select", u"graphics operate"),
        NewCommand("select again", u"SELECT", u"graphics operate"),
    };
    // The shared number plays no part in a search by name. What matters is the order, since
    // `found` indexes this array.
    for (const auto& command : commands) manager_->Add(command.Get(), 7000);

    const auto& search = GetParam();
    com::ComPtr<ICommand> found;
    EXPECT_EQ(manager_->FindCommandByName(com::Bstr(search.name), com::Bstr(search.category), found.Put()), S_OK);
    // A search without a match still answers S_OK, so the null pointer alone tells the caller.
    EXPECT_EQ(found.Get(), search.found < 0 ? nullptr : commands[search.found].Get());
}

INSTANTIATE_TEST_SUITE_P(Manager, NameSearches,
                         testing::Values(NameSearch{u"Zoom", u"VIEW", 0}, NameSearch{u"zoom", u"", -1},
                                         NameSearch{nullptr, nullptr, 1}, NameSearch{nullptr, u"", -1},
                                         NameSearch{u"", nullptr, -1}, NameSearch{u"", u"graphics operate", 2},
                                         NameSearch{u"select", u"Graphics Operate", 3},
                                         NameSearch{u"select", nullptr, -1}));

TEST_F(Manager, FindCommandByNameRefusesANullResultPointer) {
    EXPECT_EQ(manager_->FindCommandByName(com::Bstr(u"zoom"), nullptr, nullptr), E_POINTER);
}

// The counts follow the manager's reference: 2 while a tool is current, and back to 1 as soon as
// another tool or null is put in its place.
TEST_F(Manager, APutReleasesTheOldToolAndANullToolLeavesNone) {
    auto select = NewTool("select"), line = NewTool("line");
    EXPECT_FALSE(Current());
    EXPECT_EQ(manager_->put_CurrentTool(select.Get()), S_OK);
    EXPECT_EQ(Current().Get(), static_cast<ITool*>(select.Get()));
    EXPECT_EQ(RefsOf(select), 2u);

    EXPECT_EQ(manager_->put_CurrentTool(line.Get()), S_OK);
    EXPECT_EQ(Current().Get(), static_cast<ITool*>(line.Get()));
    EXPECT_EQ(RefsOf(select), 1u);

    EXPECT_EQ(manager_->put_CurrentTool(nullptr), S_OK);
    EXPECT_FALSE(Current());
    EXPECT_EQ(RefsOf(line), 1u);
    EXPECT_EQ(manager_->get_CurrentTool(nullptr), E_POINTER);
}

// One message as the window procedure hands it over, and the call the current tool receives.
struct Dispatch {
    // Also becomes the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* what;
    ULONG message;
    ULONG wParam;
    LONG lParam;
    std::string call;  // "" when the tool is not called
};

class Dispatches : public Manager, public testing::WithParamInterface<Dispatch> {
protected:
    // The tool is made current without being registered, so no OnCreate gets into the journal and
    // the message's call is all that can appear. The manager's reference keeps the tool after this
    // function returns.
    Journal Deliver(VARIANT_BOOL enabled) {
        auto tool = NewTool("tool");
        tool->enabled = enabled;
        manager_->put_CurrentTool(tool.Get());
        const auto& dispatch = GetParam();
        EXPECT_EQ(manager_->TranslateMsg(0, dispatch.message, dispatch.wParam, dispatch.lParam), S_OK);
        return journal_;
    }
    Journal Expected() const { return GetParam().call.empty() ? Journal{} : Journal{"tool." + GetParam().call}; }
};

TEST_P(Dispatches, AnEnabledToolReceivesTheMessageAsItsCall) { EXPECT_EQ(Deliver(VARIANT_TRUE), Expected()); }

// Being disabled stops mouse and key input but not the cursor request, so the WM_SETCURSOR row
// expects the same journal as for an enabled tool.
TEST_P(Dispatches, ADisabledToolIsOnlyAskedForItsCursor) {
    const bool cursorRequest = GetParam().message == WM_SETCURSOR;
    EXPECT_EQ(Deliver(VARIANT_FALSE), cursorRequest ? Expected() : Journal{});
}

// A button call gets the button, 0 for left and 1 for right, then the key state, then the point.
// On a press the button's own bit is taken out of the state: MK_LBUTTON | MK_SHIFT is 1 + 4 = 5
// and is passed as 5, with x and y unpacked from lParam. Coordinates are signed 16-bit halves, so
// -1 and -5 must not come out as 65535 and 65531. Key calls get lParam whole as a signed number:
// 0xC01E0001 becomes -1071775743. Rows with an empty call are messages that must not reach the
// tool.
const Dispatch kDispatches[] = {
    {"LeftClickWithShift", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, ui::PackPoint(10, 20), "OnMouseDown(0,5,10,20)"},
    {"LeftUp", WM_LBUTTONUP, MK_SHIFT, ui::PackPoint(10, 20), "OnMouseUp(0,4,10,20)"},
    {"RightDownWithCtrl", WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, ui::PackPoint(7, 8), "OnMouseDown(1,10,7,8)"},
    {"RightUp", WM_RBUTTONUP, 0, ui::PackPoint(7, 8), "OnMouseUp(1,0,7,8)"},
    {"MoveDropsTheKeyState", WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, ui::PackPoint(30, 40), "OnMouseMove(0,0,30,40)"},
    {"CapturedMoveLeftOfAndAboveTheWindow", WM_MOUSEMOVE, MK_LBUTTON, ui::PackPoint(-1, -5), "OnMouseMove(0,0,-1,-5)"},
    {"FarCorner", WM_LBUTTONUP, 0, ui::PackPoint(32767, 32000), "OnMouseUp(0,0,32767,32000)"},
    {"LeftDoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON, ui::PackPoint(1, 1), "OnDblClick()"},
    {"RightDoubleClick", WM_RBUTTONDBLCLK, MK_RBUTTON, ui::PackPoint(1, 1), "OnDblClick()"},
    {"KeyDownWithItsKeyData", WM_KEYDOWN, VK_DELETE, 0x01530001, "OnKeyDown(46,22216705)"},
    {"KeyUpWithItsKeyData", WM_KEYUP, 'A', static_cast<LONG>(0xC01E0001u), "OnKeyUp(65,-1071775743)"},
    {"CursorRequest", WM_SETCURSOR, 0, ui::PackPoint(HTCLIENT, WM_MOUSEMOVE), "Cursor"},
    {"MiddleButton", WM_MBUTTONDOWN, MK_MBUTTON, ui::PackPoint(3, 3), ""},
    {"Character", WM_CHAR, 'a', 1, ""},
    {"SystemKey", WM_SYSKEYDOWN, VK_MENU, 0x20380001, ""},
    {"Size", WM_SIZE, 0, ui::PackPoint(640, 480), ""},
    {"Wheel", WM_MOUSEWHEEL, ui::PackWords(0, 120), ui::PackPoint(100, 100), ""},
};

INSTANTIATE_TEST_SUITE_P(Manager, Dispatches, testing::ValuesIn(kDispatches),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Manager, MessagesWithoutACurrentToolOrForAToolThatIsNoCommandGoNowhere) {
    // With no current tool the message is dropped and still answers S_OK.
    EXPECT_EQ(manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(1, 2)), S_OK);

    // Only a tool that is also a command can say it is enabled.
    class BareTool : public FakeTool {
    public:
        using FakeTool::FakeTool;
        // Hides ICommand although the class implements it, so the manager cannot ask this tool
        // whether it is enabled. Other interfaces are answered as usual.
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (riid != ICommand::iid) return FakeTool::QueryInterface(riid, ppv);
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
    };
    auto bare = com::MakeObject<BareTool>(journal_, "bare");
    manager_->put_CurrentTool(bare.Get());
    // The click is dropped because the tool cannot report that it is enabled, while the cursor
    // request that follows gets through, as it does for a disabled tool.
    manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(1, 2));
    manager_->TranslateMsg(0, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(journal_, Journal{"bare.Cursor"});
}

TEST_F(Manager, AToolThatAnswersEnabledWithoutWritingItReceivesItsInput) {
    // The command library's shared "no value" body answers S_OK and leaves the variable alone.
    class SilentTool : public FakeTool {
    public:
        using FakeTool::FakeTool;
        // The manager's own starting value decides here, and the expected call shows that it has
        // to mean enabled.
        HRESULT get_Enabled(VARIANT_BOOL*) override { return S_OK; }
    };
    auto silent = com::MakeObject<SilentTool>(journal_, "silent");
    manager_->put_CurrentTool(silent.Get());
    EXPECT_EQ(manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(1, 2)), S_OK);
    EXPECT_EQ(journal_, Journal{"silent.OnMouseDown(0,1,1,2)"});
}

TEST_F(Manager, TheToolsCursorIsSetWhenItHasOneThatIsNotShownAlready) {
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does. The
    // application is static since a process can have just one, and it must exist before the
    // QCursor is made. Statics are destroyed in reverse order, so the cursor goes first.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    static const QCursor cross(Qt::CrossCursor);
    // The shown cursor is shared state outside the manager, so it is cleared before the test and
    // again at its end.
    SetCursor(0);
    auto tool = NewTool("tool");
    manager_->put_CurrentTool(tool.Get());

    manager_->TranslateMsg(0, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(GetCursor(), 0);
    tool->cursor = ui::ToCursorHandle(&cross);
    manager_->TranslateMsg(0, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(GetCursor(), tool->cursor);
    // A tool without a cursor leaves the shown one alone: the request must not reset it to 0, and
    // the cross stays.
    tool->cursor = 0;
    manager_->TranslateMsg(0, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(GetCursor(), ui::ToCursorHandle(&cross));
    SetCursor(0);
}

// The first click goes to "once", which makes "select" current from inside its own handler; the
// second click then goes to "select". The manager has to hold a reference of its own during the
// call, because replacing the current tool gives up the one it had stored.
TEST_F(Manager, AToolThatPutsAnotherToolInItsPlaceLivesUntilItsCallReturns) {
    auto select = NewTool("select");
    {
        auto once = NewTool("once");
        once->onMouseDown = [&] { manager_->put_CurrentTool(select.Get()); };
        manager_->put_CurrentTool(once.Get());
    }
    // The manager held the last reference to "once"; ASan reports it if the call outlives it.
    manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(4, 5));
    manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(6, 7));
    EXPECT_EQ(journal_, (Journal{"once.OnMouseDown(0,1,4,5)", "select.OnMouseDown(0,1,6,7)"}));
}

TEST_F(Manager, AToolFailureWithErrorInformationIsPassedToTheCallerAndAPlainRefusalIsNot) {
    auto tool = NewTool("tool");
    manager_->put_CurrentTool(tool.Get());

    // What an earlier call left behind is not taken for the tool's report.
    com::SetErrorDescription("stale");
    // A failure without a description set during the call counts as a refusal and is turned into
    // S_OK. The text set above must not make it look like a reported error.
    tool->failure = E_NOTIMPL;
    EXPECT_EQ(manager_->TranslateMsg(0, WM_KEYDOWN, VK_ESCAPE, 1), S_OK);

    tool->failure = E_OUTOFMEMORY;
    // The description is set inside the call, before the tool returns its failure, so both the
    // code and the text must reach the caller.
    tool->onMouseDown = [] { com::SetErrorDescription("The outline is too large to offset."); };
    EXPECT_EQ(manager_->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(1, 1)), E_OUTOFMEMORY);
    EXPECT_EQ(com::TakeErrorDescription(), "The outline is too large to offset.");
}

// The same tool is registered as 7001 and 7003. One removal takes out 7001 and leaves 7003, and
// Exit is not called, as the empty journal shows. Removing null answers S_OK and changes nothing.
TEST_F(Manager, RemoveCommandTakesOutTheFirstRegistrationButTheToolStaysCurrent) {
    auto tool = NewTool("tool");
    auto other = NewCommand("other");
    manager_->Add(tool.Get(), 7001);
    manager_->Add(other.Get(), 7002);
    manager_->Add(tool.Get(), 7003);
    manager_->put_CurrentTool(tool.Get());
    // Drops the three OnCreate entries so that the check at the end sees just what removal causes.
    journal_.clear();

    EXPECT_EQ(manager_->RemoveCommand(tool.Get()), S_OK);
    EXPECT_EQ(manager_->RemoveCommand(nullptr), S_OK);
    EXPECT_EQ(Count(), 2);
    EXPECT_FALSE(Find(7001));
    EXPECT_EQ(Find(7003).Get(), static_cast<ICommand*>(tool.Get()));
    EXPECT_EQ(Current().Get(), static_cast<ITool*>(tool.Get()));
    EXPECT_TRUE(journal_.empty());
}

TEST_F(Manager, RemoveAllEndsEveryCommandInRegistrationOrderAndClearsTheTool) {
    auto select = NewTool("select");
    auto zoom = NewCommand("zoom"), undo = NewCommand("undo");
    manager_->Add(select.Get(), 7007);
    manager_->Add(zoom.Get(), 7010);
    manager_->Add(undo.Get(), 7020);
    manager_->put_CurrentTool(select.Get());
    // An item held from outside outlives the manager's list. RemoveAll has to empty the item
    // itself as well; otherwise it would keep "zoom" alive and the count below would be 2.
    com::ComPtr<ICommandItem> kept;
    manager_->GetCommandItem(1, kept.Put());
    journal_.clear();

    EXPECT_EQ(manager_->RemoveAll(), S_OK);
    EXPECT_EQ(journal_, (Journal{"select.Exit", "zoom.Exit", "undo.Exit"}));
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Current());
    com::ComPtr<ICommand> command;
    kept->get_RefCommand(command.Put());
    EXPECT_FALSE(command);
    // "select" was held both as a registered command and as the current tool, so a count of 1
    // shows that both references are gone.
    EXPECT_EQ(RefsOf(select), 1u);
    EXPECT_EQ(RefsOf(zoom), 1u);
    EXPECT_EQ(RefsOf(undo), 1u);
}

TEST_F(Manager, TheFinalReleaseEndsEveryCommandOnce) {
    auto zoom = NewCommand("zoom"), pan = NewCommand("pan");
    manager_->Add(zoom.Get(), 7010);
    manager_->Add(pan.Get(), 7011);
    journal_.clear();
    // Gives up the only reference to the manager, so its destruction happens here and the journal
    // can be checked while the test still holds the commands.
    manager_ = nullptr;
    EXPECT_EQ(journal_, (Journal{"zoom.Exit", "pan.Exit"}));
    EXPECT_EQ(RefsOf(zoom), 1u);
}

}  // namespace
