/*
 * Checks the shared default bodies that commands use for their slots. A table lists one call per
 * default with the values expected afterwards, and two parameterised tests run each row, once with
 * real variables and once with a null pointer. The WithApplications fixture then creates two
 * applications to check how a kept application pointer is counted, replaced and dropped.
 */
#include "commands/base/CommandDefaults.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace kestrix;
using core_test::Make;
using core_test::RefCount;

// The caller's variables, set before the call as every caller of ICommand and ITool sets them.
struct Variables {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), and no default writes 77, so a
    // variable that was left alone can be told from one that was written.
    VARIANT_BOOL flag = 7;
    OLE_HANDLE handle = 77;
    BSTR text = nullptr;
};

// Each default, called with the variable it writes, or with a null pointer when none is given.
struct DefaultCase {
    const char* name;
    HRESULT (*call)(Variables* variables);
    // What the variables hold afterwards; a text of null means the string was left unwritten.
    VARIANT_BOOL flag;
    OLE_HANDLE handle;
    const char16_t* text;
};

// These three pass a null Variables on as a null out-pointer, which lets one table serve both the
// normal and the refusal test.
VARIANT_BOOL* Flag(Variables* v) { return v ? &v->flag : nullptr; }
OLE_HANDLE* Handle(Variables* v) { return v ? &v->handle : nullptr; }
BSTR* Text(Variables* v) { return v ? &v->text : nullptr; }

// The rows tell writing nothing from writing an empty answer: NoValue leaves the handle at 77,
// while NoBitmap sets it to 0. The two edit categories differ only in the case of their first
// letter.
const DefaultCase kDefaults[] = {
    {"AlwaysEnabled", [](Variables* v) { return CommandDefaults::AlwaysEnabled(Flag(v)); }, VARIANT_TRUE, 77, nullptr},
    {"EnabledIfApplicationWithoutOne",
     [](Variables* v) { return CommandDefaults::EnabledIfApplication(nullptr, Flag(v)); }, VARIANT_FALSE, 77, nullptr},
    {"NotChecked", [](Variables* v) { return CommandDefaults::NotChecked(Flag(v)); }, VARIANT_FALSE, 77, nullptr},
    {"NoValueFlag", [](Variables* v) { return CommandDefaults::NoValue(Flag(v)); }, 7, 77, nullptr},
    {"NoValueHandle", [](Variables* v) { return CommandDefaults::NoValue(Handle(v)); }, 7, 77, nullptr},
    {"NoValueText", [](Variables* v) { return CommandDefaults::NoValue(Text(v)); }, 7, 77, nullptr},
    {"NoBitmap", [](Variables* v) { return CommandDefaults::NoBitmap(Handle(v)); }, 7, 0, nullptr},
    {"GetCursor", [](Variables* v) { return CommandDefaults::GetCursor(4711, Handle(v)); }, 7, 4711, nullptr},
    {"CategoryGraphicsOperate", [](Variables* v) { return CommandDefaults::CategoryGraphicsOperate(Text(v)); }, 7, 77,
     u"graphics operate"},
    {"CategoryGraphics", [](Variables* v) { return CommandDefaults::CategoryGraphics(Text(v)); }, 7, 77, u"graphics"},
    {"CategoryEdit", [](Variables* v) { return CommandDefaults::CategoryEdit(Text(v)); }, 7, 77, u"Edit"},
    {"CategoryEditLower", [](Variables* v) { return CommandDefaults::CategoryEditLower(Text(v)); }, 7, 77, u"edit"},
};

class Defaults : public testing::TestWithParam<DefaultCase> {};

TEST_P(Defaults, WriteTheirAnswerAndNothingElse) {
    Variables variables;
    ASSERT_EQ(GetParam().call(&variables), S_OK);
    // The string is handed to a Bstr before the checks, so that a failed expectation does not
    // leave it without an owner.
    const com::Bstr text = com::Bstr::Adopt(variables.text);
    EXPECT_EQ(variables.flag, GetParam().flag);
    EXPECT_EQ(variables.handle, GetParam().handle);
    if (GetParam().text)
        EXPECT_EQ(text, std::u16string_view(GetParam().text));
    else
        EXPECT_TRUE(text.IsNull());
}

TEST_P(Defaults, RefuseANullOutPointer) { EXPECT_EQ(GetParam().call(nullptr), E_POINTER); }

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandDefaults, Defaults, testing::ValuesIn(kDefaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandDefaults, TheBodiesWithoutAnswersSucceed) {
    EXPECT_EQ(CommandDefaults::Exit(), S_OK);
    EXPECT_EQ(CommandDefaults::IgnoreClick(), S_OK);
    EXPECT_EQ(CommandDefaults::IgnoreMouse(0, 0, 1, 2), S_OK);
    EXPECT_EQ(CommandDefaults::IgnoreKey(27, 1), S_OK);
    EXPECT_EQ(CommandDefaults::IgnoreRefresh(0), S_OK);
}

class WithApplications : public testing::Test {
protected:
    // Runs before the fixture's pointers are released, so both applications are still alive when
    // they are told to exit.
    void TearDown() override {
        VARIANT_BOOL done = VARIANT_FALSE;
        for (const auto& app : {first_, second_}) app->ExitInstance(&done);
    }

    com::ComPtr<IZvApplication> first_ = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IZvApplication> second_ = Make<IZvApplication>(CLSID_ZvApplication);
};

// Both functions must behave alike. If a fresh application counts 1, keeping it twice gives 2, not
// 3; keeping the second brings the first back to 1, and keeping null does the same for the second.
TEST_F(WithApplications, KeepApplicationHoldsOneReferenceToTheLastApplicationGiven) {
    using Keep = HRESULT (*)(com::ComPtr<IZvApplication>&, IZvApplication*);
    for (Keep keep : {&CommandDefaults::KeepApplication, &CommandDefaults::KeepApplicationTool}) {
        // Declared inside the loop, so each function starts with an empty pointer.
        com::ComPtr<IZvApplication> kept;
        const ULONG alone = RefCount(first_.Get());
        EXPECT_EQ(keep(kept, first_.Get()), S_OK);
        EXPECT_EQ(keep(kept, first_.Get()), S_OK);
        EXPECT_EQ(kept.Get(), first_.Get());
        EXPECT_EQ(RefCount(first_.Get()), alone + 1);

        keep(kept, second_.Get());
        EXPECT_EQ(kept.Get(), second_.Get());
        EXPECT_EQ(RefCount(first_.Get()), alone);

        keep(kept, nullptr);
        EXPECT_FALSE(kept);
        // The count taken from the first application serves for the second as well, since both
        // were created the same way.
        EXPECT_EQ(RefCount(second_.Get()), alone);
    }
}

TEST_F(WithApplications, EnabledIfApplicationFollowsTheKeptPointer) {
    // Starts as false, so the true below must have been written by the call.
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(CommandDefaults::EnabledIfApplication(first_, &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_TRUE);
}

}  // namespace
