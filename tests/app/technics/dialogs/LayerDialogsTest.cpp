// The layer dialogs of engraving, grade engraving, pen and hit points, and the hit-point page:
// typed texts against the stored fields and the change flag, per dialog a table.
#include "app/technics/dialogs/CutDialogs.h"
#include "app/technics/dialogs/EngraveDialogs.h"
#include "app/technics/dialogs/HitPointDialogs.h"
#include "app/technics/dialogs/PenDialogs.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "tests/app/technics/dialogs/DialogTestSupport.h"

namespace {

using dialog_test::DialogTest;
namespace dialogs = technics::dialogs;

// Messages are compared as recorded text: "M:", the message, a bar, then the caption. The layer
// dialogs for engraving, grade engraving and hit points share the caption "Message"; the pen
// dialog uses "Knife cut", so its test spells out its own text.
const std::string kRefused = "M:Parameter error!|Message";

using dialog_test::Typed;
using LayerDialogTest = DialogTest;

TEST_F(LayerDialogTest, EngraveOptions) {
    // The flag is the dialog's result after closing: 2 when an accepted change was stored, 0 when
    // nothing changed or the input was refused. A refused row therefore lists the starting values
    // as its expected values.
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        int flag;
        double power, speed, scale;
        std::int32_t expand;
        bool refused;
    };
    // The list row needs two steps, the click on 8352 and then the choice of -45, and it changes
    // two fields: expandScale becomes -45 and expandPenWidth becomes 1. Zero is accepted for the
    // speed but refused for the scan gap, and "0,1" is refused because a decimal comma does not
    // make a number.
    const Case cases[] = {
        {"unchanged", {}, 0, 60, 300, 30, 0, false},
        {"power", {{405, "70"}}, 2, 70, 300, 30, 0, false},
        {"expansion from the list", {{8352, "click"}, {1041, "-45"}}, 2, 60, 300, -45, 1, false},
        {"speed 0 passes", {{1063, "0"}}, 2, 60, 0, 30, 0, false},
        {"negative power", {{405, "-1"}}, 0, 60, 300, 30, 0, true},
        {"scan gap 0", {{406, "0"}}, 0, 60, 300, 30, 0, true},
        {"scan gap no number", {{406, "0,1"}}, 0, 60, 300, 30, 0, true},
    };
    // One bound object serves the whole table, so the loop must put the checked fields back before
    // each dialog. Otherwise the 70 stored by the power row would be the starting value of the
    // next row.
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engrave->power = 60.0;
        engrave->speed = 300.0;
        engrave->expandScale = 30.0;
        engrave->expandPenWidth = 0;
        const auto [flag, messages] = Run<dialogs::CEngraveOptionsDlg>(*engrave, c.typed, 1059);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(engrave->power, c.power);
        EXPECT_EQ(engrave->speed, c.speed);
        EXPECT_EQ(engrave->expandScale, c.scale);
        EXPECT_EQ(engrave->expandPenWidth, c.expand);
        // The whole message list is compared, so an accepted row also proves that no message came
        // up, and a refused row that there was exactly one.
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
    }
}

// The layer dialog opens the advanced dialog from its "..." button. The table crosses the
// permission with the two ways of closing the layer dialog, because the stored fields follow the
// permission while the change flag follows the closing button.
TEST_F(LayerDialogTest, EngraveAdvancedOptionsAndTheirGate) {
    struct Case {
        const char* name;
        bool allowed;
        int close;  // 1059 OK or 8217 Cancel of the layer dialog
        int flag;
        double power2;
        std::int32_t fill;
    };
    // Without UserHighConfige the fill circles go off, which changes the layer; Cancel forgets
    // every change, also one stored through "...".
    const Case cases[] = {
        {"advanced then OK", true, 1059, 2, 45, 1},
        {"advanced then Cancel", true, 8217, 0, 45, 1},
        {"no advanced, fill circles turned off", false, 1059, 2, 60, 0},
        {"no advanced, Cancel", false, 8217, 0, 60, 0},
    };
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    // A machine overlap other than 0 stands for a second laser. The advanced dialog needs it to
    // take the typed second power; with 0 the 45 would not reach power2.
    machine_.overlap = 5.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllowAdvanced(c.allowed);
        engrave->power2 = 60.0;
        engrave->fillCircles = 1;
        engrave->fillRadius = 4.0;
        // A fresh script is started per case because the closed gate leaves the advanced dialog
        // unopened, and its prepared answer must not carry over into the next case.
        ui::ModalScript::Instance().Start();
        bool radiusEnabled = false;
        // Answers are queued in the order in which the dialogs open: first the layer dialog, which
        // clicks "..." and later closes, then the advanced dialog that runs nested between those
        // two clicks.
        Answer({Clicking(dialogs::CEngraveOptionsDlg::kAdvancedButton), Clicking(c.close)});
        // The radius box has to be looked at while the advanced dialog is open, so the state is
        // copied out to a local variable. With fillCircles at 1 the box should be enabled.
        Answer({Looking([&](auto& d) { radiusEnabled = dialog_test::Enabled(d, 1011); }), Typing(8040, "45"),
                Clicking(1)});
        dialogs::CEngraveOptionsDlg dialog(*engrave, nullptr);
        dialog.DoModal();
        // Cancel resets the flag but does not roll back the fields: in "advanced then Cancel" the
        // flag is 0 although power2 already holds 45.
        EXPECT_EQ(dialog.changeFlag, c.flag);
        EXPECT_EQ(engrave->power2, c.power2);
        EXPECT_EQ(engrave->fillCircles, c.fill);
        // With the gate closed the radius goes from 4.0 to 2.5 along with the fill circles going
        // off. This is expected after Cancel too, so it does not hang on OK being pressed.
        EXPECT_EQ(engrave->fillRadius, c.allowed ? 4.0 : 2.5);
        // Without permission the advanced dialog does not open, the look inside it does not run
        // and radiusEnabled keeps its initial false, which says nothing about the box.
        if (c.allowed) {
            EXPECT_TRUE(radiusEnabled);
        }
    }
}

// The advanced engrave options keep what is typed, without a range rule; only text that is no
// number is refused.
TEST_F(LayerDialogTest, EngraveAdvancedOptions) {
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        int flag;
        std::int32_t fill;
        double radius, space, power2;
        bool refused;
    };
    // The click turns the ticked box off, which locks the space box, so the 9 typed afterwards is
    // not taken and the space stays 3. "inf" would parse as a floating-point value, but it is
    // refused like "3mm" because the value must be finite.
    const Case cases[] = {
        {"unchanged", {}, 0, 1, 4, 3, 60, false},
        {"negative radius as typed", {{1011, "-2"}}, 2, 1, -2, 3, 60, false},
        {"negative second power as typed", {{dialogs::CEngraveAdvancedDlg::kPower2, "-45"}}, 2, 1, 4, 3, -45, false},
        {"fill circles off locks radius and space",
         {{dialogs::CEngraveAdvancedDlg::kFillCircle, "click"}, {1012, "9"}},
         2,
         0,
         4,
         3,
         60,
         false},
        {"space no number", {{1012, "3mm"}}, 0, 1, 4, 3, 60, true},
        {"radius not finite", {{1011, "inf"}}, 0, 1, 4, 3, 60, true},
    };
    machine_.overlap = 5.0;
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engrave->fillCircles = 1;
        engrave->fillRadius = 4.0;
        engrave->fillSpace = 3.0;
        engrave->power2 = 60.0;
        const auto [flag, messages] = Run<dialogs::CEngraveAdvancedDlg>(*engrave, c.typed, 1);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(engrave->fillCircles, c.fill);
        EXPECT_EQ(engrave->fillRadius, c.radius);
        EXPECT_EQ(engrave->fillSpace, c.space);
        EXPECT_EQ(engrave->power2, c.power2);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
    }
}

TEST_F(LayerDialogTest, GradeEngraveOptions) {
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        int flag;
        double repair, scanStep, width;
        bool refused;
    };
    // The repair grade is typed in percent and stored as a fraction: "25" becomes 0.25. A scan gap
    // of 0 is stored here, whereas the plain engrave dialog refuses it; the grade width must be
    // above 0.
    const Case cases[] = {
        {"unchanged", {}, 0, 0.5, 0.1, 1.2, false},
        {"repair per 25", {{1027, "25"}}, 2, 0.25, 0.1, 1.2, false},
        {"scan gap not checked", {{406, "0"}}, 2, 0.5, 0.0, 1.2, false},
        {"grade width 0", {{1017, "0"}}, 0, 0.5, 0.1, 1.2, true},
        {"negative minimum power", {{409, "-3"}}, 0, 0.5, 0.1, 1.2, true},
    };
    auto grade = Bound<technics::LaserGradeEngraveTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grade->startRepairGrade = 0.5;
        grade->scanStep = 0.1;
        grade->gradeWidth = 1.2;
        grade->startPower = 30.0;
        const auto [flag, messages] = Run<dialogs::CGradeEngraveOptionsDlg>(*grade, c.typed, 1059);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(grade->startRepairGrade, c.repair);
        EXPECT_EQ(grade->scanStep, c.scanStep);
        EXPECT_EQ(grade->gradeWidth, c.width);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
    }
    // A stored 0.25 shows as "25"; "Repair" unticked locks the list; "..." is not offered.
    grade->startRepairGrade = 0.25;
    grade->needRepairGrade = 0;
    // This dialog is created without being run modally, so its controls can be read directly and
    // no scripted answer is needed.
    dialogs::CGradeEngraveOptionsDlg dialog(*grade, nullptr);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog_test::TextOf(dialog, 1027), "25");
    EXPECT_FALSE(dialog_test::Enabled(dialog, 1027));
    EXPECT_TRUE(dialog.GetDlgItem(1003)->isHidden());
}

TEST_F(LayerDialogTest, PenOptions) {
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        int flag;
        double speed, overlap;
        bool refused;
    };
    // The overlap column is closeGapLength, which has no lower limit here: -2 is stored as typed.
    // The speed must be a number and not negative, and a refusal leaves both fields as they were.
    const Case cases[] = {
        {"unchanged", {}, 0, 50, 0, false},
        {"speed", {{1063, "150"}}, 2, 150, 0, false},
        {"negative overlap as typed", {{550, "-2"}}, 2, 50, -2, false},
        {"negative speed", {{1063, "-5"}}, 0, 50, 0, true},
        {"speed no number", {{1063, "5mm"}}, 0, 50, 0, true},
    };
    auto pen = Bound<technics::PenCutTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pen->speed = 50.0;
        pen->closeGapLength = 0.0;
        const auto [flag, messages] = Run<dialogs::CPenOptionsDlg>(*pen, c.typed, 1);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(pen->speed, c.speed);
        EXPECT_EQ(pen->closeGapLength, c.overlap);
        EXPECT_EQ(messages,
                  c.refused ? std::vector<std::string>{"M:Parameter error!|Knife cut"} : std::vector<std::string>{});
    }
}

// A card that runs 0.02 to 1920 mm/s and 5 to 960,000 mm/s²: each layer dialog refuses a speed or
// acceleration outside, naming the range, and stores nothing; a bound as shown is taken.
TEST_F(LayerDialogTest, SpeedsAndAccelerationsTheCardCannotRunAreRefusedWithTheRange) {
    // The four values are the lowest and highest speed, then the lowest and highest acceleration.
    // They must be set before the dialogs run, since the refusals below quote them.
    machine_.range = technics::MotionRange{0.02, 1920.0, 5.0, 960000.0};
    // Builds the expected message list for a refused speed. The value appears exactly as typed,
    // such as "2000", while the bounds carry two decimals, such as "1920.00"; the caption depends
    // on the dialog.
    const auto speed = [](const std::string& value, const std::string& caption) {
        return std::vector<std::string>{"M:The motion card cannot run a speed of " + value +
                                        " mm/s: give one from 0.02 to 1920.00 mm/s.|" + caption};
    };
    const auto acceleration = [](const std::string& value) {
        return std::vector<std::string>{"M:The motion card cannot run an acceleration of " + value +
                                        " mm/s²: give one from 5.00 to 960000.00 mm/s².|Message"};
    };
    // The rows cover different dialog classes and layer objects, so each holds two callables: one
    // runs the dialog when the loop reaches it, the other reads the field concerned afterwards.
    struct Case {
        const char* name;
        std::function<std::pair<int, std::vector<std::string>>()> run;
        std::function<double()> stored;
        int flag;
        double value;
        std::vector<std::string> messages;
    };
    auto cut = Bound<technics::OrvaneTechnics>();
    auto engrave = Bound<technics::LaserEngraveTechnics>();
    auto grade = Bound<technics::LaserGradeEngraveTechnics>();
    auto pen = Bound<technics::PenCutTechnics>();
    // The starting values are set once, not per row, so the order of the table matters. For one
    // field the refused rows come first and the accepted one last; a refused cut speed placed
    // after "cut at the top" would find 1920 stored, not 50.
    cut->speed = engrave->speed = grade->speed = pen->speed = 50.0;
    cut->cornerAcceleration = 200.0;
    const auto runCut = [&](const std::string& text) {
        // The text is captured by value because the returned callable runs later, in the loop,
        // when the argument it was made from is gone. The layer object outlives the loop and can
        // be captured by reference.
        return [&, text] { return Run<dialogs::CCutOptionsDlg>(*cut, {{dialogs::CCutOptionsDlg::kSpeed, text}}, 1); };
    };
    const auto runCorner = [&](const std::string& text) {
        return [&, text] {
            return Run<dialogs::CCutAdvancedDlg>(*cut, {{393, text}}, dialogs::CCutAdvancedDlg::kOkButton);
        };
    };
    const auto runEngrave = [&](const std::string& text) {
        return [&, text] { return Run<dialogs::CEngraveOptionsDlg>(*engrave, {{1063, text}}, 1059); };
    };
    const auto runGrade = [&](const std::string& text) {
        return [&, text] { return Run<dialogs::CGradeEngraveOptionsDlg>(*grade, {{1063, text}}, 1059); };
    };
    const auto runPen = [&](const std::string& text) {
        return [&, text] { return Run<dialogs::CPenOptionsDlg>(*pen, {{dialogs::CPenOptionsDlg::kSpeed, text}}, 1); };
    };
    const auto cutSpeed = [&] { return cut->speed; };
    const auto corner = [&] { return cut->cornerAcceleration; };
    const auto engraveSpeed = [&] { return engrave->speed; };
    const auto gradeSpeed = [&] { return grade->speed; };
    const auto penSpeed = [&] { return pen->speed; };
    // Both bounds belong to the range: 1920 and 5 are accepted, 1921 and 1 are refused. An
    // engraving speed of 0, which passes in the table of EngraveOptions, is refused here because
    // it lies below 0.02, and the message names the range instead of the general parameter error.
    const Case cases[] = {
        {"cut above the top", runCut("2000"), cutSpeed, 0, 50.0, speed("2000", "Message")},
        {"cut below the bottom", runCut("0.01"), cutSpeed, 0, 50.0, speed("0.01", "Message")},
        {"cut at the top", runCut("1920"), cutSpeed, 2, 1920.0, {}},
        {"corner acceleration of 0", runCorner("0"), corner, 0, 200.0, acceleration("0")},
        {"corner acceleration of 1", runCorner("1"), corner, 0, 200.0, acceleration("1")},
        {"corner acceleration at the bottom", runCorner("5"), corner, 2, 5.0, {}},
        {"engraving at 0", runEngrave("0"), engraveSpeed, 0, 50.0, speed("0", "Message")},
        {"engraving above the top", runEngrave("5000"), engraveSpeed, 0, 50.0, speed("5000", "Message")},
        {"grade engraving above the top", runGrade("1921"), gradeSpeed, 0, 50.0, speed("1921", "Message")},
        {"pen above the top", runPen("3000"), penSpeed, 0, 50.0, speed("3000", "Knife cut")},
        {"pen within", runPen("75"), penSpeed, 2, 75.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog must run before the stored value is read, since stored() looks at the live
        // field and not at a copy.
        const auto [flag, messages] = c.run();
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(c.stored(), c.value);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(LayerDialogTest, HoleOptions) {
    struct Case {
        const char* name;
        std::vector<Typed> typed;
        int flag;
        double power, interval;
        std::int16_t onCenter;
        bool refused;
    };
    // The row with interval 0 and a tick on center shows that a refusal is all or nothing: the
    // tick is valid by itself, yet hitType stays 0. Power may be 0, but interval and radiation
    // time must be above it.
    const Case cases[] = {
        {"unchanged", {}, 0, 50, 1, 0, false},
        {"on center", {{8105, "click"}}, 2, 50, 1, 1, false},
        {"power", {{1064, "0"}}, 2, 0, 1, 0, false},
        {"interval 0 also on center", {{425, "0"}, {8105, "click"}}, 0, 50, 1, 0, true},
        {"radiation time 0", {{426, "0"}}, 0, 50, 1, 0, true},
        {"negative power", {{1064, "-1"}}, 0, 50, 1, 0, true},
    };
    auto hit = Bound<technics::LaserHitPointTechnics>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hit->workPower = 50.0;
        hit->gapLength = 1.0;
        hit->delayTime = 0.5;
        hit->hitType = 0;
        const auto [flag, messages] = Run<dialogs::CHoleOptionsDlg>(*hit, c.typed, 1059);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(hit->workPower, c.power);
        EXPECT_EQ(hit->gapLength, c.interval);
        EXPECT_EQ(hit->hitType, c.onCenter);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
    }
}

// A second-laser power changed in the advanced dialog alone reaches the layer section.
TEST_F(LayerDialogTest, HitPointSecondLaserPowerReachesTheLayer) {
    machine_.overlap = 5.0;
    auto hit = Bound<technics::LaserHitPointTechnics>();
    hit->InitLayerSettings();
    // The layer dialog itself gets no typed text, just the click on "..." and OK. The result 2
    // from EditModal can therefore come from nothing but the change made in the nested dialog.
    Answer({Clicking(dialogs::CHoleOptionsDlg::kAdvancedButton), Clicking(1059)});
    Answer({Typing(dialogs::CHitPointAdvancedDlg::kPower2, "35"), Clicking(1)});
    EXPECT_EQ(hit->EditModal(), 2);
    const std::string section = technics::LayerSectionOf(kLayer);
    // The stored text is also compared with what Python's INI reading finds under the same section
    // and key, so that both agree on the file. The numeric check after it is independent of the
    // number of decimals written.
    EXPECT_EQ(Layer("LaserHitPointWorkPower2"),
              dialog_test::PythonIniValues(Twin(), {{section, "LaserHitPointWorkPower2"}}).at(0));
    EXPECT_EQ(std::stod(Layer("LaserHitPointWorkPower2")), 35.0);
    // Without a second laser the edit takes nothing, and Cancel of the layer dialog forgets.
    machine_.overlap = 0.0;
    Answer({Clicking(dialogs::CHoleOptionsDlg::kAdvancedButton), Clicking(8217)});
    Answer({Typing(dialogs::CHitPointAdvancedDlg::kPower2, "20"), Clicking(1)});
    EXPECT_EQ(hit->EditModal(), 0);
    EXPECT_EQ(std::stod(Layer("LaserHitPointWorkPower2")), 35.0);
}

// SavePage returns 0 when there is nothing to store and 1 after a stored change. Comparing the
// whole file text shows that an untouched page rewrites no key at all, not just that the frequency
// stayed.
TEST_F(LayerDialogTest, HitPointPageWritesOnlyAChangedFrequency) {
    auto hit = Bound<technics::LaserHitPointTechnics>();
    auto page = HostPage(*hit, dialogs::CHitPointParamPage::kTemplate);
    ASSERT_NE(page, nullptr);
    const std::string before = shell_test::ReadFileText(SettingsFile());
    EXPECT_EQ(page->SavePage(), 0);
    EXPECT_EQ(shell_test::ReadFileText(SettingsFile()), before);
    dialog_test::Type(*page, dialogs::CHitPointParamPage::kFrequency, "4000");
    EXPECT_EQ(page->SavePage(), 1);
    EXPECT_EQ(Program("TECHNICS_LASERHITPOINT", "LaserHitPointFrequency"), "4000");
    EXPECT_EQ(dialog_test::PythonIniValues(SettingsFile(), {{"TECHNICS_LASERHITPOINT", "LaserHitPointFrequency"}}),
              std::vector<std::string>{"4000"});
}

TEST_F(LayerDialogTest, PenPageShowsItsOwnDecimals) {
    auto pen = Bound<technics::PenCutTechnics>();
    auto page = HostPage(*pen, dialogs::CPenParamPage::kTemplate);
    ASSERT_NE(page, nullptr);
    // The expected texts are made from the object's own values, so the check concerns the number
    // of decimals, four for the disperse length and two for the corner acceleration, and not
    // particular defaults.
    EXPECT_EQ(dialog_test::TextOf(*page, 6505), shell::FormatFixed(pen->disperseLength, 4));
    EXPECT_EQ(dialog_test::TextOf(*page, 6508), shell::FormatFixed(pen->cornerAcceleration, 2));
    // "Original" locks the order boxes; "Optimize" with down-to-up opens the block height.
    dialog_test::Click(*page, 6511);
    EXPECT_FALSE(dialog_test::Enabled(*page, 6513));
    EXPECT_FALSE(dialog_test::Enabled(*page, 6515));
    dialog_test::Click(*page, 6512);
    // A click toggles the box, so it is clicked just when it is not ticked yet. Clicking a ticked
    // box would turn it off and leave 6515 locked.
    if (!dialog_test::Checked(*page, 6514)) dialog_test::Click(*page, 6514);
    EXPECT_TRUE(dialog_test::Enabled(*page, 6515));
    dialog_test::Type(*page, 8427, "0.3");
    // Saving also carries the page's contents into the bound object: the typed 0.3 arrives in
    // delayUp, and the choice of "Optimize" arrives as orderType 1.
    EXPECT_EQ(page->SavePage(), 1);
    EXPECT_EQ(pen->delayUp, 0.3);
    EXPECT_EQ(pen->orderType, 1);
}

}  // namespace
