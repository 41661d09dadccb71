/*
 * Checks the command base classes from three sides. RowCommand overrides nothing, so its strings
 * and its answer to IDispatch come from the class table entry of its CLSID. ThrowingTool overrides
 * the bodies behind the slots with one replaceable function, and the Slot table calls each slot
 * from outside, which shows how exceptions become results with error information and that null
 * out-pointers are refused first. The last tests follow a failure through the command manager and
 * check the line tool's use of its application and the module's count of objects.
 */
#include "commands/base/CommandObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "commands/draw/shapes/NewCreateLineCmd.h"
#include "platform/ui/WindowMessages.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace kestrix;
using core_test::Make;

// The own interface of the test commands (any dual interface of the library does).
struct ITestCommand : IDispatch {
    // Borrows the identifier of an existing interface, so a query for ITestCommand asks for that
    // identifier.
    COM_INTERFACE_ID(IDispatch, IID_IDitherImageCmd);
};

// A command of one row of the class table, answering every slot with the shared bodies.
template <const CLSID& ClassId>
class RowCommand final : public CommandObject<ClassId, ITestCommand, ICommand> {};

// Each instantiation has the same plain function type, so its address fits the make member of
// RowStrings although every row creates a different class.
template <const CLSID& ClassId>
com::ComPtr<ICommand> MakeRowCommand() {
    return com::MakeObject<RowCommand<ClassId>>();
}

// What a command answers for its three strings; "-" where it writes nothing.
std::string Answer(ICommand* command, HRESULT (ICommand::*slot)(BSTR*)) {
    BSTR text = nullptr;
    EXPECT_EQ((command->*slot)(&text), S_OK);
    const com::Bstr owned = com::Bstr::Adopt(text);
    return owned.IsNull() ? "-" : owned.Utf8();
}

struct RowStrings {
    const char* what;
    com::ComPtr<ICommand> (*make)();
    std::string name, category, tooltip;
    // Whether a query for IDispatch succeeds. It varies by row although ITestCommand derives from
    // IDispatch, so the answer cannot be taken from the C++ inheritance.
    bool answersDispatch;
};

class RowAnswers : public testing::TestWithParam<RowStrings> {};

TEST_P(RowAnswers, ComeFromTheClassTable) {
    const auto& c = GetParam();
    const auto command = c.make();
    EXPECT_EQ(Answer(command.Get(), &ICommand::get_Name), c.name);
    EXPECT_EQ(Answer(command.Get(), &ICommand::get_Category), c.category);
    EXPECT_EQ(Answer(command.Get(), &ICommand::get_Tooltip), c.tooltip);
    EXPECT_EQ(static_cast<bool>(command.As<IDispatch>()), c.answersDispatch);
    // The command's own interface must be found even in the rows that refuse IDispatch.
    EXPECT_TRUE(command.As<ITestCommand>());
}

INSTANTIATE_TEST_SUITE_P(
    CommandObject, RowAnswers,
    testing::Values(
        RowStrings{"CreateGroup", MakeRowCommand<CLSID_CreateGroupCmd>, "-", "-", "Create Group Object", true},
        RowStrings{"ExtendLine", MakeRowCommand<CLSID_ExtendLineCmd>, "Move Object", "graphics operate", "-", false},
        RowStrings{"MoveObject", MakeRowCommand<CLSID_MoveObjectCmd>, "Move Object", "graphics operate", "-", false},
        RowStrings{"Select", MakeRowCommand<CLSID_SelectCommand>, "select", "graphics operate", "-", false},
        RowStrings{"SelectNoMove", MakeRowCommand<CLSID_SelectNoMoveCommand>, "select", "graphics operate", "-", false},
        RowStrings{"TableCenter", MakeRowCommand<CLSID_MoveDataToTableCenterCmd>, "MoveToTableCenter", "Graphics", "-",
                   true},
        RowStrings{"LayerProp", MakeRowCommand<CLSID_LayerPropCmd>, "LayerProp", "graphics operate", "-", true},
        RowStrings{"ExportFile", MakeRowCommand<CLSID_ExportFileCmd>, "-", "-", "-", true}),
    [](const auto& info) { return std::string(info.param.what); });

// A tool whose every body throws what the test gives it.
class ThrowingTool final : public ToolObject<CLSID_ZoomInCmd, ITestCommand, ICommand, ITool> {
public:
    // Does nothing by default, so the bodies return S_OK until a test sets it. It can be replaced
    // between calls on the same tool.
    std::function<void()> fail = [] {};

protected:
    HRESULT Fail() {
        fail();
        return S_OK;
    }
    // The overrides ignore their arguments and write no out value; only the result or the
    // exception of Fail reaches the slot that called them.
    HRESULT OnCreateBody(IZvApplication*) override { return Fail(); }
    HRESULT OnClickBody() override { return Fail(); }
    HRESULT EnabledBody(VARIANT_BOOL*) override { return Fail(); }
    HRESULT CheckedBody(VARIANT_BOOL*) override { return Fail(); }
    HRESULT NameBody(BSTR*) override { return Fail(); }
    HRESULT CategoryBody(BSTR*) override { return Fail(); }
    HRESULT BitmapBody(OLE_HANDLE*) override { return Fail(); }
    HRESULT TooltipBody(BSTR*) override { return Fail(); }
    HRESULT ExitBody() override { return Fail(); }
    HRESULT CursorBody(OLE_HANDLE*) override { return Fail(); }
    HRESULT OnMouseDownBody(LONG, LONG, LONG, LONG) override { return Fail(); }
    HRESULT OnMouseMoveBody(LONG, LONG, LONG, LONG) override { return Fail(); }
    HRESULT OnMouseUpBody(LONG, LONG, LONG, LONG) override { return Fail(); }
    HRESULT OnDblClickBody() override { return Fail(); }
    HRESULT OnKeyDownBody(LONG, LONG) override { return Fail(); }
    HRESULT OnKeyUpBody(LONG, LONG) override { return Fail(); }
    HRESULT RefreshBody(OLE_HANDLE) override { return Fail(); }
    HRESULT DeactivateBody(VARIANT_BOOL*) override { return Fail(); }
};

// One slot of ICommand or ITool, called with real variables or with null out-pointers.
struct Slot {
    const char* name;
    HRESULT (*call)(ThrowingTool& tool, bool nullOut);
    // True when the slot takes an out-pointer. The others ignore nullOut, so the null pointer test
    // has to skip them.
    bool hasOut;
};

template <class T>
T* Out(T& variable, bool nullOut) {
    return nullOut ? nullptr : &variable;
}

// The lambdas capture nothing and so convert to the function pointer in Slot. Each keeps its out
// variable local, because the tests look only at the result and the error information. A new slot
// needs a row here to be covered by both tests.
const Slot kSlots[] = {
    {"OnCreate", [](ThrowingTool& t, bool) { return t.OnCreate(nullptr); }, false},
    {"OnClick", [](ThrowingTool& t, bool) { return t.OnClick(); }, false},
    {"Enabled",
     [](ThrowingTool& t, bool n) {
         VARIANT_BOOL v = 0;
         return t.get_Enabled(Out(v, n));
     },
     true},
    {"Checked",
     [](ThrowingTool& t, bool n) {
         VARIANT_BOOL v = 0;
         return t.get_Checked(Out(v, n));
     },
     true},
    {"Name",
     [](ThrowingTool& t, bool n) {
         // A Bstr supplies its own out-pointer, so the string slots choose between it and null
         // here instead of using the Out helper.
         com::Bstr v;
         return t.get_Name(n ? nullptr : v.Out());
     },
     true},
    {"Category",
     [](ThrowingTool& t, bool n) {
         com::Bstr v;
         return t.get_Category(n ? nullptr : v.Out());
     },
     true},
    {"Bitmap",
     [](ThrowingTool& t, bool n) {
         OLE_HANDLE v = 0;
         return t.get_Bitmap(Out(v, n));
     },
     true},
    {"Tooltip",
     [](ThrowingTool& t, bool n) {
         com::Bstr v;
         return t.get_Tooltip(n ? nullptr : v.Out());
     },
     true},
    {"Exit", [](ThrowingTool& t, bool) { return t.Exit(); }, false},
    {"Cursor",
     [](ThrowingTool& t, bool n) {
         OLE_HANDLE v = 0;
         return t.get_Cursor(Out(v, n));
     },
     true},
    {"OnMouseDown", [](ThrowingTool& t, bool) { return t.OnMouseDown(0, 0, 1, 2); }, false},
    {"OnMouseMove", [](ThrowingTool& t, bool) { return t.OnMouseMove(0, 0, 1, 2); }, false},
    {"OnMouseUp", [](ThrowingTool& t, bool) { return t.OnMouseUp(1, 0, 1, 2); }, false},
    {"OnDblClick", [](ThrowingTool& t, bool) { return t.OnDblClick(); }, false},
    {"OnKeyDown", [](ThrowingTool& t, bool) { return t.OnKeyDown(27, 1); }, false},
    {"OnKeyUp", [](ThrowingTool& t, bool) { return t.OnKeyUp(27, 1); }, false},
    {"Refresh", [](ThrowingTool& t, bool) { return t.Refresh(0); }, false},
    {"Deactivate",
     [](ThrowingTool& t, bool n) {
         VARIANT_BOOL v = 0;
         return t.Deactivate(Out(v, n));
     },
     true},
};

class Slots : public testing::TestWithParam<Slot> {
protected:
    // Error information belongs to the thread and outlives a test, so it is cleared here;
    // otherwise an object left by an earlier test could pass for the one expected.
    void SetUp() override { SetErrorInfo(0, nullptr); }
    com::ComPtr<ThrowingTool> tool_ = com::MakeObject<ThrowingTool>();
};

// What a body throws, and what the slot answers for it.
struct Thrown {
    std::function<void()> fail;
    HRESULT result;
    IID interfaceId;
    std::string description;
};

TEST_P(Slots, TurnWhatTheirBodyThrowsIntoTheirResultWithErrorInformation) {
    // A ComError keeps its result and interface, and without a text of its own it gets the
    // description of its result. bad_alloc becomes E_OUTOFMEMORY; another standard exception
    // becomes E_FAIL with its what() text. A thrown int has no text, so a fixed one is used. The
    // last three name no interface, hence GUID_NULL.
    const Thrown cases[] = {
        {[] { throw com::ComError(E_NOINTERFACE, IID_IUxMap, "The map has no shape table."); }, E_NOINTERFACE,
         IID_IUxMap, "The map has no shape table."},
        {[] { throw com::ComError(DISP_E_OVERFLOW, IID_IUxGeCurve2d); }, DISP_E_OVERFLOW, IID_IUxGeCurve2d,
         com::DescribeResult(DISP_E_OVERFLOW)},
        {[] { throw std::bad_alloc(); }, E_OUTOFMEMORY, GUID_NULL, "Out of memory"},
        {[] { throw std::runtime_error("the outline is too large"); }, E_FAIL, GUID_NULL, "the outline is too large"},
        {[] { throw 42; }, E_FAIL, GUID_NULL, "Unexpected failure"},
    };
    for (const Thrown& thrown : cases) {
        tool_->fail = thrown.fail;
        EXPECT_EQ(GetParam().call(*tool_, false), thrown.result) << thrown.description;
        com::ComPtr<IErrorInfo> info;
        // GetErrorInfo also clears the thread's error object, so each round must find one set by
        // its own call and not by the round before.
        ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK) << thrown.description;
        GUID guid{};
        info->GetGUID(&guid);
        EXPECT_EQ(guid, thrown.interfaceId) << thrown.description;
        com::Bstr description;
        info->GetDescription(description.Out());
        EXPECT_EQ(description.Utf8(), thrown.description);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandObject, Slots, testing::ValuesIn(kSlots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandObject, SlotsRefuseANullOutPointerBeforeTheirBodyRuns) {
    auto tool = com::MakeObject<ThrowingTool>();
    bool ran = false;
    // Records a call instead of throwing, because an exception would be turned into a result and
    // would not show that the body ran.
    tool->fail = [&] { ran = true; };
    for (const Slot& slot : kSlots) {
        if (!slot.hasOut) continue;
        EXPECT_EQ(slot.call(*tool, true), E_POINTER) << slot.name;
        EXPECT_FALSE(ran) << slot.name;
    }
}

TEST(CommandObject, TheCommandManagerHandsOnAFailureOfTheCurrentTool) {
    auto app = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<ICommandManager> manager;
    app->GetCommandManager(manager.Put());
    auto tool = com::MakeObject<ThrowingTool>();
    // The tool does not fail yet, so registering it and making it current succeed whichever of its
    // slots the manager calls. The failure is set only afterwards.
    ASSERT_EQ(manager->Add(tool.Get(), 7050), S_OK);
    manager->put_CurrentTool(tool.Get());

    tool->fail = [] { throw com::ComError(E_ACCESSDENIED, IID_IUxLayer, "The layer is locked."); };
    // Enabled fails too, so that the tool would get no input: the failure is what comes back.
    EXPECT_EQ(manager->TranslateMsg(0, WM_LBUTTONDOWN, MK_LBUTTON, ui::PackPoint(3, 4)), E_ACCESSDENIED);
    EXPECT_EQ(com::TakeErrorDescription(), "The layer is locked.");
    VARIANT_BOOL done = VARIANT_FALSE;
    // Stops the failure before the application exits, in case the manager still calls the tool
    // while shutting down.
    tool->fail = [] {};
    app->ExitInstance(&done);
}

TEST(CommandObject, TheLineToolIsEnabledOnlyWhileItHasAnApplication) {
    auto line = com::MakeObject<NewCreateLineCmd>();
    // 7 is neither true nor false, so the first check proves that the slot wrote its answer.
    VARIANT_BOOL enabled = 7;
    EXPECT_EQ(line->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);

    auto app = Make<IZvApplication>(CLSID_ZvApplication);
    EXPECT_EQ(line->OnCreate(app.Get()), S_OK);
    EXPECT_EQ(line->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);

    // A null application is accepted and takes the place of the kept one, which disables the tool
    // again.
    EXPECT_EQ(line->OnCreate(nullptr), S_OK);
    EXPECT_EQ(line->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    // Only the local pointer is left, so the tool has released its own reference. Were it still
    // held, the count would be 2.
    EXPECT_EQ(core_test::RefCount(app.Get()), 1u);
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

TEST(CommandObject, ObjectsCountInTheModuleWhileTheyLive) {
    // The count is compared with its value before, not with zero, since other objects may be alive
    // in the process.
    const long before = KestrixModule::Get().LockCount();
    {
        // The inner scope ends the line tool's life before the last check, which expects the count
        // to be back where it began.
        auto line = com::MakeObject<NewCreateLineCmd>();
        EXPECT_EQ(KestrixModule::Get().LockCount(), before + 1);
    }
    EXPECT_EQ(KestrixModule::Get().LockCount(), before);
}

}  // namespace
