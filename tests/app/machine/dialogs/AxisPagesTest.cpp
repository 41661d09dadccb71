// The one-axis and the two-axis settings pages in the settings tab control, over a machine on the
// recording card: typed texts to stored settings, the placing of the tables, the restart only
// after a change that needs one, refused entries, and the pulse-unit calculator behind "...".
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/dialogs/OneAxisPage.h"
#include "app/machine/dialogs/TwoAxisPage.h"
#include "platform/win/Clock.h"
#include "shell/widgets/CPageTabCtrl.h"
#include "tests/app/machine/dialogs/MachineDialogsTestSupport.h"
#include "tests/app/shell/support/ShellTestSupport.h"

namespace machine {
namespace {

using namespace machine_dialogs_test;

// What one row types into a page and what the system's settings section then holds.
struct PageCase {
    const char* name;
    // Keyed by control id, so a control gets one text per row and Check types them in ascending
    // id, whatever order the row lists them in.
    std::map<int, std::string> typed;
    std::map<int, int> chosen;  // direction lists: 0 "P Dir", 1 "N Dir"
    std::map<int, bool> checked;
    // The value SavePage must return: 1 for an accepted page, 0 for a refused one. It also decides
    // which message Check expects and whether the settings file has to stay unchanged.
    int result;
    // Compared in both directions: a restart that the change does not need fails the row just as a
    // missing one does.
    bool restarted;
    // Setting keys with their exact text, decimals included: lengths and speeds carry six, pulse
    // lengths fifteen. Keys not listed here are not compared, and a refused row leaves the map
    // empty because the whole file is compared instead.
    std::map<std::string, std::string> stored;
    // The message of a refusal other than "Parameter error!".
    std::vector<std::string> refusal = {};
};

// Shared by the one-axis and two-axis fixtures, which add their own settings and an accessor for
// the system. A test writes the settings, calls StartMachine, keeps the system's first page
// fields, then runs Reset and Check for each row. The rows share one machine, so Reset is what
// keeps them independent of each other.
class AxisPageTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        win::SetClockRate(1000);
    }
    void TearDown() override {
        // The machine goes first, while the clock rate and the base fixture it ran under are still
        // in place.
        machine_.Destroy();
        // The rate is set through a free function and outlives the fixture, so it has to be put
        // back for the tests that follow.
        win::SetClockRate(1);
        DialogTest::TearDown();
    }
    // The machine made afresh over the settings and its systems started with the card left
    // closed, so that no restart searches a datum; the card's log and the door start empty.
    void StartMachine() {
        machine_.Destroy();
        machine_.Create();
        machine_.CoordSystems().StartAll();
        // Starting the systems sends their axis ratios, which Restarted would otherwise take for a
        // restart caused by the page.
        Card().log.clear();
        ui::ModalScript::Instance().Start();
    }
    // Each row of a table starts from the system's first values, an empty log and door.
    template <typename System>
    static void Reset(System& system, const typename System::PageFields& first) {
        // Accepted rows leave their values in the system, so the first values go back before the
        // next page opens. The log is cleared afterwards, so that nothing the reset sends to the
        // card can count for the row.
        system.SetPageFields(first);
        Card().log.clear();
        ui::ModalScript::Instance().Start();
    }
    bool Restarted() const {
        const auto& log = Card().log;
        // A restart is recognised by its SetAxisRatio call in the card's log. Searching backwards
        // from position 0 can match only at the start of an entry, so this is a prefix test. It
        // holds only if the log was cleared after the last start.
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& call) { return call.rfind("SetAxisRatio", 0) == 0; });
    }
    // Hosts a page over the system in the tab control, as the settings dialog does, types the
    // row and applies.
    template <typename Page, typename System>
    void Check(const PageCase& c, System& system, const std::string& section) {
        // The rows run in a loop over the same lines, so the row's name is what tells a failure
        // apart.
        SCOPED_TRACE(c.name);
        shell::CPageTabCtrl tabs;
        auto* page = new Page(system);  // the control owns it once the pages are made
        tabs.AddPage("page", page, Page::IDD);
        // A failure here returns from Check only; the caller's loop still goes on to its next row.
        ASSERT_TRUE(tabs.CreatePages());
        for (const auto& [control, text] : c.typed) Type(*page, control, text);
        for (const auto& [control, item] : c.chosen) Choose(*page, control, item);
        for (const auto& [control, on] : c.checked) ControlOf<QAbstractButton>(*page, control)->setChecked(on);
        // Read after the typing and just before the apply, so the comparison below covers exactly
        // what SavePage writes.
        const std::string before = shell_test::ReadFileText(SettingsFile());
        EXPECT_EQ(page->SavePage(), c.result);
        EXPECT_EQ(Restarted(), c.restarted);
        // An accepted page must show no message at all. A refused one shows the row's own text, or
        // the general parameter error where the row gives none.
        EXPECT_EQ(MessageBoxes(), c.result ? NoMessage() : (c.refusal.empty() ? ParameterError() : c.refusal));
        for (const auto& [key, value] : c.stored) EXPECT_EQ(Stored(section, key), value) << key;
        // A refused entry stores nothing at all.
        if (!c.result) {
            EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), before);
        }
    }

    Machine machine_;
};

class OneAxisPageTest : public AxisPageTest {
protected:
    void WriteMachine() {
        // Starts from no file, so that keys left by earlier settings cannot show up among the
        // values a row checks.
        std::filesystem::remove(SettingsFile());
        WriteRecordingMachine(1, 1, 3);
        Set("CoordSystem_0", "CoordSystem_Type", "ONEAXIS");
        // Off at first, so that ticking the automatic datum in a row is a real change and the
        // start itself searches no datum.
        Set("ONEAXIS_0", "NeedRevise", "0");
        Set("ONEAXIS_0", "TableLength", "50");
        // With direction 1 the datum lies at the far end of the table, here 50. The rows rely on
        // it: one that changes only a speed still expects an OriginPosition of 50.
        Set("ONEAXIS_0", "OriginDirector", "1");
    }
    // The cast to a reference throws std::bad_cast if the settings produced another type of
    // system, so a wrong set-up cannot pass unnoticed.
    OneAxisCoordSystem& Axis() { return dynamic_cast<OneAxisCoordSystem&>(*machine_.CoordSystems().At(0)); }
};

TEST_F(OneAxisPageTest, ApplyStoresTheFieldsAndRestartsOnlyAfterAChangeThatNeedsIt) {
    using P = COneAxisPage;
    // A new range, pulse unit or automatic datum needs a restart; a speed, direction or offset
    // does not. The datum position follows direction and range: N Dir moves it from 50 to 0, and a
    // range of 300 in P Dir moves it to 300 together with the maximum. The row with the range
    // "abc" also types a valid datum speed, which must not be stored either.
    const PageCase cases[] = {
        {"only a speed",
         {{P::kDatumSpeed, "7.5"}},
         {},
         {},
         1,
         false,
         {{"GoOriginSpeed", "7.500000"}, {"TableMaxPosition", "50.000000"}, {"OriginPosition", "50.000000"}}},
        {"N Dir",
         {},
         {{P::kDirection, 1}},
         {},
         1,
         false,
         {{"OriginDirector", "-1"}, {"OriginPosition", "0.000000"}, {"TableMinPosition", "0.000000"}}},
        {"a new range",
         {{P::kRange, "300"}},
         {},
         {},
         1,
         true,
         {{"TableLength", "300.000000"}, {"TableMaxPosition", "300.000000"}, {"OriginPosition", "300.000000"}}},
        {"a new pulse unit",
         {{P::kPulseUnit, "0.0031875"}},
         {},
         {},
         1,
         true,
         {{"OnePulseMoveLength", "0.003187500000000"}}},
        {"the automatic datum", {}, {}, {{P::kAutoDatum, true}}, 1, true, {{"NeedRevise", "1"}}},
        {"an offset and a signed speed",
         {{P::kOriginOffset, "1.25"}, {P::kFastTestSpeed, "+60"}},
         {},
         {},
         1,
         false,
         {{"OriginOffsetLen", "1.250000"}, {"HandFastMoveSpeed", "60.000000"}}},
        {"a range that is no number", {{P::kRange, "abc"}, {P::kDatumSpeed, "7.5"}}, {}, {}, 0, false, {}},
        {"a pulse unit of 0", {{P::kPulseUnit, "0"}}, {}, {}, 0, false, {}},
        {"a speed that is not finite", {{P::kQuickSpeed, "inf"}}, {}, {}, 0, false, {}},
        {"a speed that is not a number", {{P::kStartSpeed, "nan"}}, {}, {}, 0, false, {}},
    };
    WriteMachine();
    StartMachine();
    // Taken after the start, so these are the values read from the settings and not the
    // constructor's.
    const auto first = Axis().GetPageFields();
    for (const PageCase& c : cases) {
        Reset(Axis(), first);
        Check<COneAxisPage>(c, Axis(), "ONEAXIS_0");
    }
}

TEST_F(DialogTest, OneAxisPageOpensOnTheSystemsValues) {
    // No machine is needed, since the page works on the system alone. The system is declared
    // before the page and so outlives it.
    OneAxisCoordSystem axis;
    auto fields = axis.GetPageFields();
    fields.axis.originDirector = -1;
    fields.onePulseMoveLength = 0.00484375;
    fields.axis.originOffsetLen = 1.0;
    fields.axis.tableLength = 50.0;
    fields.needRevise = 0;
    axis.SetPageFields(fields);
    COneAxisPage page(axis);
    ASSERT_TRUE(page.Create());
    // Each field has its own number of decimals: ten for the pulse unit, one for the range and two
    // for the offset.
    EXPECT_EQ(TextOf(page, COneAxisPage::kPulseUnit), "0.0048437500");
    EXPECT_EQ(TextOf(page, COneAxisPage::kRange), "50.0");
    EXPECT_EQ(TextOf(page, COneAxisPage::kOriginOffset), "1.00");
    EXPECT_EQ(ControlOf<QComboBox>(page, COneAxisPage::kDirection)->currentText(), "N Dir");
    EXPECT_FALSE(ControlOf<QAbstractButton>(page, COneAxisPage::kAutoDatum)->isChecked());
}

class TwoAxisPageTest : public AxisPageTest {
protected:
    void WriteMachine() {
        std::filesystem::remove(SettingsFile());
        // The creator has to be registered before StartMachine creates the machine, which builds
        // its systems from the types named in the settings.
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        WriteRecordingMachine(2, 1, 6);
        Set("TWOAXIS_0", "NeedRevise", "0");
    }
    TwoAxisCoordSystem& Table() { return dynamic_cast<TwoAxisCoordSystem&>(*machine_.CoordSystems().At(0)); }
};

// The spacing shortens the X travel at the end away from the datum. With the datum at 0, a spacing
// of 800 leaves 0 to 1000 - 800 = 200; with the datum at 1000, a spacing of 100 leaves 100 to
// 1000. The limit of 80 % is itself allowed: 800 is kept, while 850 is accepted but stored as 0,
// which gives back the full 1000. Spacing and direction need no restart, unlike ranges and pulse
// units.
TEST_F(TwoAxisPageTest, ApplyPlacesBothAxesKeepsTheSpacingWithinTheRangeAndRestartsOnlyWhenNeeded) {
    using P = CTwoAxisPage;
    // The table's defaults: X 1000 long, datum in direction -1; Y 600 long, direction 1.
    const PageCase cases[] = {
        {"a spacing above 80 % of X",
         {{P::kLaserSpacing, "850"}},
         {},
         {},
         1,
         false,
         {{"OneAxisOverLapLength", "0.000000"}, {"OneAxisTableMaxPosition", "1000.000000"}}},
        {"a spacing of 80 % of X",
         {{P::kLaserSpacing, "800"}},
         {},
         {},
         1,
         false,
         {{"OneAxisOverLapLength", "800.000000"},
          {"OneAxisTableMinPosition", "0.000000"},
          {"OneAxisTableMaxPosition", "200.000000"},
          {"OneAxisOriginPosition", "0.000000"}}},
        {"X in P Dir with a spacing",
         {{P::kLaserSpacing, "100"}},
         {{P::kXDirection, 0}},
         {},
         1,
         false,
         {{"OneAxisOriginDirector", "1"},
          {"OneAxisTableMinPosition", "100.000000"},
          {"OneAxisTableMaxPosition", "1000.000000"},
          {"OneAxisOriginPosition", "1000.000000"}}},
        {"Y in N Dir",
         {},
         {{P::kYDirection, 1}},
         {},
         1,
         false,
         {{"TwoAxisOriginDirector", "-1"},
          {"TwoAxisOriginPosition", "0.000000"},
          {"TwoAxisTableMaxPosition", "600.000000"}}},
        {"only a speed",
         {{P::kQuickSpeed, "250"}, {P::kConstSpeed, "12.5"}, {P::kSpaceAcc, "900"}},
         {},
         {},
         1,
         false,
         {{"SpaceSpeed", "250.000000"}, {"ConstantSpeed", "12.500000"}, {"WorkAcc2", "900.000000"}}},
        {"the datum speed for both axes",
         {{P::kDatumSpeed, "20"}},
         {},
         {},
         1,
         false,
         {{"OneAxisGoOriginSpeed", "20.000000"}, {"TwoAxisGoOriginSpeed", "20.000000"}}},
        {"a new Y range",
         {{P::kYRange, "700"}},
         {},
         {},
         1,
         true,
         {{"TwoAxisTableLength", "700.000000"},
          {"TwoAxisTableMaxPosition", "700.000000"},
          {"TwoAxisOriginPosition", "700.000000"}}},
        {"a new X range", {{P::kXRange, "1200"}}, {}, {}, 1, true, {{"OneAxisTableMaxPosition", "1200.000000"}}},
        {"a new X pulse unit",
         {{P::kXPulseUnit, "0.0031875"}},
         {},
         {},
         1,
         true,
         {{"OneAxisOnePulseMoveLength", "0.003187500000000"}}},
        {"a new Y pulse unit",
         {{P::kYPulseUnit, "0.0031875"}},
         {},
         {},
         1,
         true,
         {{"TwoAxisOnePulseMoveLength", "0.003187500000000"}}},
        {"the automatic datum", {}, {}, {{P::kAutoDatum, true}}, 1, true, {{"NeedRevise", "1"}}},
        {"a negative Y pulse unit", {{P::kYPulseUnit, "-0.1"}, {P::kQuickSpeed, "250"}}, {}, {}, 0, false, {}},
        {"a spacing that is no number", {{P::kLaserSpacing, "8O0"}}, {}, {}, 0, false, {}},
    };
    WriteMachine();
    StartMachine();
    const auto first = Table().GetPageFields();
    for (const PageCase& c : cases) {
        Reset(Table(), first);
        Check<CTwoAxisPage>(c, Table(), "TWOAXIS_0");
    }
    // Stored values as an independent reader sees them.
    Reset(Table(), first);
    // Applies the 800 mm row once more, because later rows have since overwritten the file. The
    // row is picked by its index, so a row inserted before it would change what the checks below
    // see.
    Check<CTwoAxisPage>(cases[1], Table(), "TWOAXIS_0");
    const std::vector<SettingKey> keys = {{"TWOAXIS_0", "OneAxisOverLapLength"},
                                          {"TWOAXIS_0", "OneAxisTableMaxPosition"}};
    // Reading the file with another program shows that the stored text does not depend on the
    // profile functions that wrote it.
    const auto python = StoredAsPythonReadsIt(keys);
    EXPECT_EQ(python.at(keys[0]), "800.000000");
    EXPECT_EQ(python.at(keys[1]), "200.000000");
}

// The card runs speeds of 2 to 192,000 pulses a second and accelerations of 500 to 96,000,000
// pulses a second squared: with X pulses of 1/128 mm, 0.015625 to 1500 mm/s and 3.90625 to
// 750,000 mm/s². A value outside is refused with the range, rounded inwards so that a bound
// typed as shown is taken; the range follows the X pulse unit typed on the same page.
TEST_F(TwoAxisPageTest, SpeedsAndAccelerationsTheCardCannotRunAreRefusedWithTheRange) {
    using P = CTwoAxisPage;
    // The lower bounds are rounded up so that they stay within the card's range: 3.91 * 128 =
    // 500.48 pulses, whereas 3.90 * 128 = 499.2 would fall below 500. Likewise 0.02 * 128 = 2.56
    // lies above the minimum of 2, and 0.01 * 128 = 1.28 does not.
    const std::string accelerations = "from 3.91 to 750000.00 mm/s²";
    const std::string speeds = "from 0.02 to 1500.00 mm/s";
    // Builds the one message box expected for a refusal. The value appears in it as typed, without
    // added decimals.
    const auto refused = [](const std::string& what, const std::string& range) {
        return std::vector<std::string>{"Message: The motion card cannot run " + what + ": give one " + range + "."};
    };
    // 1/128 mm, typed along with the speeds to show that the range comes from the text on the page
    // and not from the unit stored so far. It differs from the first value, so accepted rows that
    // use it also restart.
    const std::pair<int, std::string> pulse{P::kXPulseUnit, "0.0078125"};
    // A start or constant speed of 0 is accepted, while a test speed of 0 is refused. A datum
    // speed of 0.005 is 0.64 pulses a second, below the minimum of 2. The last row turns on the
    // unit: 1600 mm/s is 204,800 pulses a second at 1/128 mm, over the limit, but 160,000 at 0.01
    // mm.
    const PageCase cases[] = {
        {"a work acceleration of 0",
         {pulse, {P::kWorkAcc, "0"}},
         {},
         {},
         0,
         false,
         {},
         refused("an acceleration of 0 mm/s²", accelerations)},
        {"a travel acceleration of 1",
         {pulse, {P::kSpaceAcc, "1"}},
         {},
         {},
         0,
         false,
         {},
         refused("an acceleration of 1 mm/s²", accelerations)},
        {"a negative acceleration",
         {pulse, {P::kWorkAcc, "-1200"}},
         {},
         {},
         0,
         false,
         {},
         refused("an acceleration of -1200 mm/s²", accelerations)},
        {"a travel speed above the top",
         {pulse, {P::kQuickSpeed, "1600"}},
         {},
         {},
         0,
         false,
         {},
         refused("a speed of 1600 mm/s", speeds)},
        {"a test speed of 0",
         {pulse, {P::kSlowTestSpeed, "0"}},
         {},
         {},
         0,
         false,
         {},
         refused("a speed of 0 mm/s", speeds)},
        {"a datum speed below one pulse a second",
         {pulse, {P::kDatumSpeed, "0.005"}},
         {},
         {},
         0,
         false,
         {},
         refused("a speed of 0.005 mm/s", speeds)},
        {"the bounds as shown",
         {pulse,
          {P::kWorkAcc, "3.91"},
          {P::kSpaceAcc, "750000"},
          {P::kQuickSpeed, "1500"},
          {P::kSlowTestSpeed, "0.02"}},
         {},
         {},
         1,
         true,
         {{"WorkAcc", "3.910000"}, {"WorkAcc2", "750000.000000"}, {"SpaceSpeed", "1500.000000"}}},
        {"a start and a constant speed of 0",
         {pulse, {P::kStartSpeed, "0"}, {P::kConstSpeed, "0"}},
         {},
         {},
         1,
         true,
         {{"StartSpeed", "0.000000"}, {"ConstantSpeed", "0.000000"}}},
        {"a longer pulse runs faster",
         {{P::kXPulseUnit, "0.01"}, {P::kQuickSpeed, "1600"}},
         {},
         {},
         1,
         true,
         {{"SpaceSpeed", "1600.000000"}}},
    };
    WriteMachine();
    StartMachine();
    // Lowest and highest speed, then lowest and highest acceleration, in pulses. Set on the card
    // after the start and before the first page is applied.
    Card().pulseRange = technics::MotionRange{2, 192000, 500, 96000000};
    const auto first = Table().GetPageFields();
    for (const PageCase& c : cases) {
        Reset(Table(), first);
        Check<CTwoAxisPage>(c, Table(), "TWOAXIS_0");
    }
}

TEST_F(DialogTest, TwoAxisCalculatorButtonsSetThePulseUnitAndRememberTheirTexts) {
    struct Case {
        int button;
        int field;
        // The calculator's two texts are remembered under separate keys for each axis, so X and Y
        // do not overwrite each other.
        const char* pulseKey;
        const char* lengthKey;
        int answer;
        const char* shown;
    };
    // The unit is the length divided by the pulses: 20.4 / 6400 = 0.0031875. The cancelled row
    // types the same numbers and must keep the page's 0.0048437500.
    const Case cases[] = {
        {CTwoAxisPage::kCalculateX, CTwoAxisPage::kXPulseUnit, "TwoCoordSys_ONEAXIS_PULSE",
         "TwoCoordSys_ONEAXIS_LENGTH", IDOK, "0.0031875000"},
        {CTwoAxisPage::kCalculateY, CTwoAxisPage::kYPulseUnit, "TwoCoordSys_TWOAXIS_PULSE",
         "TwoCoordSys_TWOAXIS_LENGTH", IDOK, "0.0031875000"},
        {CTwoAxisPage::kCalculateY, CTwoAxisPage::kYPulseUnit, "TwoCoordSys_TWOAXIS_PULSE",
         "TwoCoordSys_TWOAXIS_LENGTH", IDCANCEL, "0.0048437500"},
    };
    TwoAxisCoordSystem table;  // its pulse lengths 0.00484375
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulseKey);
        // Written anew for each row, since an accepted calculator stores 6400 and the last two
        // rows share their keys.
        Set("RUNTIMECFG", c.pulseKey, "3200");
        ui::ModalScript::Instance().Start();
        CTwoAxisPage page(table);
        ASSERT_TRUE(page.Create());
        // The answer is prepared before the click below, because the calculator is modal and runs
        // inside that click.
        AnswerDialog(c.answer, [&](QDialog& calculator) {
            // Opened on the page's unit and the remembered pulses.
            EXPECT_EQ(TextOf(calculator, 413), "3200");
            // The length shown is worked back from the page's unit: 3200 * 0.00484375 = 15.5.
            EXPECT_EQ(TextOf(calculator, 412), "15.500000");
            Type(calculator, 412, "20.4");
            Type(calculator, 413, "6400");
            // The cancelled row never presses OK, so its typed numbers have to be dropped.
            if (c.answer == IDOK) Click(calculator, IDOK);
        });
        Click(page, c.button);
        EXPECT_EQ(TextOf(page, c.field), c.shown);
        const bool accepted = c.answer == IDOK;
        // Only an accepted calculator replaces the remembered pulses.
        EXPECT_EQ(Stored("RUNTIMECFG", c.pulseKey), accepted ? "6400" : "3200");
        EXPECT_EQ(Stored("RUNTIMECFG", c.lengthKey), "20.4");                    // the default, written back when read
        EXPECT_EQ(table.GetPageFields().twoAxisOnePulseMoveLength, 0.00484375);  // nothing stored before Apply
    }
}

TEST_F(DialogTest, OneAxisCalculatorButtonStartsFromTheDefaultTexts) {
    OneAxisCoordSystem axis;
    auto fields = axis.GetPageFields();
    fields.onePulseMoveLength = 0.00484375;
    axis.SetPageFields(fields);
    COneAxisPage page(axis);
    ASSERT_TRUE(page.Create());
    AnswerDialog(IDOK, [](QDialog& calculator) {
        // No pulses were stored beforehand, so the default of 6400 appears, and the length follows
        // from it: 6400 * 0.00484375 = 31.
        EXPECT_EQ(TextOf(calculator, 413), "6400");
        EXPECT_EQ(TextOf(calculator, 412), "31.000000");
        // Only the length changes; the new unit is 12.8 / 6400 = 0.002.
        Type(calculator, 412, "12.8");
        Click(calculator, IDOK);
    });
    Click(page, COneAxisPage::kCalculate);
    EXPECT_EQ(TextOf(page, COneAxisPage::kPulseUnit), "0.0020000000");
    // Both texts are remembered on OK, including the pulses that were left as they were.
    EXPECT_EQ(Stored("RUNTIMECFG", "OneCoordSys_ONEAXIS_PULSE"), "6400");
    EXPECT_EQ(Stored("RUNTIMECFG", "OneCoordSys_ONEAXIS_LENGTH"), "12.8");
}

}  // namespace
}  // namespace machine
