// The "Lead In/Out Options" dialog on a drawing shown in a Map control: what it opens with (from
// the settings, from the first selected path), its buttons, and Apply in both modes with its undo
// step and the settings it writes; then the technics path editing tool, made by class identifier
// and driven through ITool with scripted keys. The dialog runs through the modal script; the steps
// inside run as a person's clicks and typing would.
#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/LeadInOutOptionsDlg.h"
#include "commands/machining/ModifyTechnicsPathCmd.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Profile.h"
#include "shell/settings/NumberText.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/platform/win/ScopedEnvironment.h"

namespace kestrix_test {
namespace {

using Dlg = kestrix::CLeadInOutOptionsDlg;

// SetUp deletes this section, so values one test writes through the dialog do not reach the next
// one.
constexpr char kSection[] = "AddInOutLead";
// The controls the tests expect to be disabled while Calculate is off. They are given as plain
// numbers, so a renumbered dialog control must be changed here too.
constexpr int kValueControls[] = {1036, 1183, 1030, 1038, 1188, 1186, 1052, 465, 1050, 1051, 1185};

// Fixture for the dialog tests. Open and Apply run the dialog on the drawing's current selection,
// so a test selects its paths first. Results are read back from the entities' attributes and from
// the settings file rather than from the closed dialog.
class LeadOptions : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // EngraveSquare makes its entity by class identifier, so the class has to be registered
        // before a test body runs.
        com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                                  &com::CreateObject<kestrix::UxDbMachineEngrave>);
        win::DeletePrivateProfileSection(kSection, Settings());
        // Open queues its answer with this script, which therefore has to be running before the
        // first dialog is shown.
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the script, then the class, and the drawing last.
        ui::ModalScript::Instance().Stop();
        com::RevokeClass(CLSID_UxDbMachineEngrave);
        DrawingFixture::TearDown();
    }

    static std::filesystem::path Settings() { return kestrix::LibrarySettings().SettingsFilePath(); }
    static void SetDefault(const char* key, const char* value) {
        kestrix::LibrarySettings().WriteProfileString(kSection, key, value);
    }
    static std::string Default(const char* key) {
        // The fallback text sets a missing key apart from a key that is stored with an empty
        // value.
        return win::GetPrivateProfileString(kSection, key, "absent", Settings());
    }

    // Opens the dialog on the drawing and lets `act` work in it; Cancel closes it afterwards.
    void Open(const std::function<void(Dlg&)>& act) {
        // The answer is queued before DoModal because DoModal returns only once the dialog is
        // closed; `act` runs inside that call, so capturing it by reference is enough. The cast is
        // unchecked, so the next dialog to appear must be this one. Closing with Cancel means that
        // a change found in the drawing comes from what `act` did, not from the closing.
        ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& d) { act(static_cast<Dlg&>(d)); });
        Dlg dialog;
        dialog.application = app_;
        dialog.DoModal();
    }
    // Opens the dialog, lets `edit` change it and clicks Apply.
    void Apply(const std::function<void(Dlg&)>& edit = {}) {
        Open([&](Dlg& d) {
            // An empty `edit` applies the dialog just as it opened.
            if (edit) edit(d);
            Button(d, Dlg::kApplyButton)->click();
        });
    }

    // The cast gives null for a control of another class, and Text and Item use the result without
    // a test, so each number must belong to a control of the matching kind.
    static QLineEdit* Edit(Dlg& d, int n) { return qobject_cast<QLineEdit*>(d.GetDlgItem(n)); }
    static QComboBox* List(Dlg& d, int n) { return qobject_cast<QComboBox*>(d.GetDlgItem(n)); }
    static QAbstractButton* Button(Dlg& d, int n) { return qobject_cast<QAbstractButton*>(d.GetDlgItem(n)); }
    static std::string Text(Dlg& d, int n) { return Edit(d, n)->text().toStdString(); }
    static std::string Item(Dlg& d, int n) { return List(d, n)->currentText().toStdString(); }
    // Clicks Calculate into the state wanted, as a person would.
    static void Calculate(Dlg& d, bool on) {
        // A click toggles the box, so the current state is compared first. In Qt setChecked does
        // not emit clicked, so a handler tied to that signal would not run if the state were set
        // directly.
        if (Button(d, Dlg::kCalculateBox)->isChecked() != on) Button(d, Dlg::kCalculateBox)->click();
    }

    LONG Square(double x, double y, double side, IUxLayer* layer = nullptr) {
        // The ring starts at the lower left corner, runs along the bottom, right, top and left
        // sides, and repeats its first point to close. The right side is therefore the second
        // segment, which the start parameters checked further down rely on.
        return Add(Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}),
                   layer ? layer : open_.Get());
    }
    // A machine-engrave square carrying the given attributes and output direction.
    LONG EngraveSquare(std::initializer_list<std::pair<const char*, const char*>> attributes,
                       VARIANT_BOOL along = VARIANT_TRUE, IUxLayer* layer = nullptr) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbMachineEngrave);
        // The same ring as Square(20, 20, 40). The position is fixed, so repeated calls in one
        // test put their squares on top of each other, and the selection decides which of them the
        // dialog works on.
        entity->put_Geometry(Polyline({{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}}).As<IUxGeEntity2d>().Get());
        entity.As<ITechnicsProp>()->put_OutPrintDir(along);
        com::ComPtr<IExternAttrib> list;
        // The attributes are written into the list the entity hands out and are not put back with
        // put_UxAttribute; Lead later reads them from the entity the same way.
        entity->get_UxAttribute(list.Put());
        for (const auto& [name, value] : attributes)
            list->SetAttrib(com::Bstr::FromUtf8(name).Get(), com::Bstr::FromUtf8(value).Get());
        return AddEntity(entity.Get(), layer ? layer : open_.Get());
    }
    std::string Lead(LONG id, const char* name) {
        com::ComPtr<IExternAttrib> list;
        Entity(id)->get_UxAttribute(list.Put());
        com::Bstr value;
        // An entity without a list and a list without the name give the same answer.
        if (!list || list->FindAttrib(com::Bstr::FromUtf8(name).Get(), value.Out()) != S_OK) return "absent";
        return value.Utf8();
    }
    LONG PathCount(LONG id) {
        com::ComPtr<IDispatch> set;
        Entity(id).As<IUxDbMachineEngrave>()->GetTechnicGeometrySet(set.Put());
        // The count stays -1 if the call leaves it unset, so a failed query passes neither the
        // checks for an empty set nor those for a filled one.
        LONG count = -1;
        set.As<ISet>()->get_Count(&count);
        return count;
    }
    std::vector<LONG> Order() { return kestrix::DrawingOrder(system_.Get()); }
    // Comparing whole records catches a change in a property that the test does not name.
    core_test::Bytes Record(LONG id) { return core_test::RecordOf(Entity(id).Get()); }
};

// Opening the dialog on an empty section and cancelling it must already leave the defaults in the
// settings. The numbers are shown with two decimals but stored in a shorter form: the angle reads
// 90.00 in the dialog and 90 in the file.
TEST_F(LeadOptions, OpensWithTheDefaultsInEitherLanguageWithTheValueControlsDisabled) {
    struct Case {
        const char* language;
        const char* arc;
        const char* right;
    };
    for (const Case& c : {Case{"en_US.UTF-8", "Arc", "Right"}, Case{"zh_CN.UTF-8", "圆弧", "右"}}) {
        testing_support::ScopedEnvironment environment;
        environment.Set("LC_ALL", c.language);
        // The pass before has left its defaults in the file, so the section is emptied again to
        // make each language start from nothing.
        win::DeletePrivateProfileSection(kSection, Settings());
        Open([&](Dlg& d) {
            EXPECT_EQ(Item(d, Dlg::kInTypeList), c.arc) << c.language;
            EXPECT_EQ(Item(d, Dlg::kOutTypeList), c.arc);
            for (int edit : {Dlg::kInLengthEdit, Dlg::kOutLengthEdit}) EXPECT_EQ(Text(d, edit), "2.00");
            for (int edit : {Dlg::kInAngleEdit, Dlg::kOutAngleEdit}) EXPECT_EQ(Text(d, edit), "90.00");
            EXPECT_EQ(Item(d, Dlg::kDirectionList), c.right);
            EXPECT_TRUE(Button(d, Dlg::kOverlapRadio)->isChecked());
            EXPECT_EQ(Text(d, Dlg::kOverlapEdit), "0.00");
            EXPECT_FALSE(Button(d, Dlg::kCalculateBox)->isChecked());
            for (int control : kValueControls) EXPECT_FALSE(d.GetDlgItem(control)->isEnabled()) << control;
            for (int control : {Dlg::kCopyButton, Dlg::kApplyButton, IDOK, IDCANCEL})
                EXPECT_TRUE(d.GetDlgItem(control)->isEnabled());
        });
        EXPECT_EQ(Default("InAngle"), "90");
        EXPECT_EQ(Default("Valid"), "0");
    }
}

// A selected path outranks the stored side. Its start direction and its output direction combine
// like signs: 1 along and -1 against show Left, 1 against shows Right. With no path selected
// StartDirType decides, where 0 is Right and both 1 and -1 are Left.
TEST_F(LeadOptions, TheDirectionShownFollowsTheStoredSideAndTheOutputDirection) {
    struct Case {
        const char* name;
        const char* startDir;  // on the selected path; null: nothing selected
        VARIANT_BOOL along;
        const char* stored;  // StartDirType
        const char* shown;
    };
    // In the first and third cases the stored side is 0, which alone would show Right, so the Left
    // they expect can come only from the path.
    const Case cases[] = {
        {"1 along", "1", VARIANT_TRUE, "0", "Left"},
        {"1 against", "1", VARIANT_FALSE, "0", "Right"},
        {"-1 against", "-1", VARIANT_FALSE, "0", "Left"},
        {"no path, stored left", nullptr, VARIANT_TRUE, "1", "Left"},
        {"no path, stored -1", nullptr, VARIANT_TRUE, "-1", "Left"},
        {"no path, stored right", nullptr, VARIANT_TRUE, "0", "Right"},
    };
    for (const Case& c : cases) {
        SetDefault("StartDirType", c.stored);
        // Clears the path selected in the pass before; without this the cases with no path would
        // still open on it.
        Select({});
        if (c.startDir) Select({EngraveSquare({{"Lead_nStartDir", c.startDir}}, c.along)});
        Open([&](Dlg& d) { EXPECT_EQ(Item(d, Dlg::kDirectionList), c.shown) << c.name; });
    }
}

TEST_F(LeadOptions, ThePathsValuesShowAsStoredAndAnUnchangedApplyKeepsTheGap) {
    // The first name has blanks around it and is in lower case, yet the dialog must find it as
    // Lead_Valid. The remaining values are written as a path may carry them, with differing
    // numbers of decimals.
    const LONG id = EngraveSquare(
        {{" lead_valid ", "1"}, {"Lead_nInType", "1"}, {"Lead_fInLength", "4.5"}, {"Lead_fOverLapLength", "-0.50"}});
    Select({id});
    Apply([&](Dlg& d) {
        EXPECT_TRUE(Button(d, Dlg::kCalculateBox)->isChecked());
        EXPECT_EQ(Item(d, Dlg::kInTypeList), "Line");
        EXPECT_TRUE(d.GetDlgItem(Dlg::kInAngleEdit)->isEnabled());
        // The text appears as stored, 4.5 and not 4.50; the two-decimal form is produced by Copy
        // and by Apply.
        EXPECT_EQ(Text(d, Dlg::kInLengthEdit), "4.5");
        // A negative overlap length stands for a gap, so it selects the left space button while
        // the field keeps its minus sign.
        EXPECT_TRUE(Button(d, Dlg::kLeftSpaceRadio)->isChecked());
        EXPECT_EQ(Text(d, Dlg::kOverlapEdit), "-0.50");
    });
    // Apply takes the sign from the radio button, so the minus already in the field must not turn
    // the gap into an overlap of 0.50.
    EXPECT_EQ(Lead(id, "Lead_fOverLapLength"), "-0.50");
}

TEST_F(LeadOptions, CopyReformatsTheEntryAndCalculateSwitchesTheValueControls) {
    Open([&](Dlg& d) {
        Button(d, Dlg::kCalculateBox)->click();
        // Both lead types start as Arc, and an arc takes no angle, so Calculate enables the value
        // controls except the two angle fields.
        for (int control : kValueControls)
            EXPECT_EQ(d.GetDlgItem(control)->isEnabled(), control != Dlg::kInAngleEdit && control != Dlg::kOutAngleEdit)
                << control;
        // Index 1 is Line, which does use an angle.
        List(d, Dlg::kInTypeList)->setCurrentIndex(1);
        Edit(d, Dlg::kInLengthEdit)->setText("3");
        Button(d, Dlg::kCopyButton)->click();
        // Copy writes the parsed number, so the typed 3 arrives as 3.00. It also carries the type
        // over, and that has to enable the lead-out angle even though nobody touched the lead-out
        // list.
        EXPECT_EQ(Text(d, Dlg::kOutLengthEdit), "3.00");
        EXPECT_EQ(Item(d, Dlg::kOutTypeList), "Line");
        EXPECT_TRUE(d.GetDlgItem(Dlg::kOutAngleEdit)->isEnabled());
        Button(d, Dlg::kCalculateBox)->click();
        for (int control : kValueControls) EXPECT_FALSE(d.GetDlgItem(control)->isEnabled()) << control;
        // Switching Calculate off disables the controls but keeps what they hold.
        EXPECT_EQ(Text(d, Dlg::kOutLengthEdit), "3.00");
    });
}

// The first Apply cannot store leads on a plain contour, so it puts a machine-engrave entity with
// a new identifier in its place. The second Apply finds such an entity already there and changes
// it without replacing it.
TEST_F(LeadOptions, ApplyReplacesAGraphicsContourAndEachApplyIsOneUndoStep) {
    const LONG plain = Square(20, 20, 40);
    const core_test::Bytes original = Record(plain);
    Select({plain});
    const auto calculateWithEntry = [](const char* length) {
        // The inner function takes the pointer by value because it runs after the outer one has
        // returned.
        return [length](Dlg& d) {
            Calculate(d, true);
            Edit(d, Dlg::kInLengthEdit)->setText(length);
        };
    };
    Apply(calculateWithEntry("3"));
    const std::vector<LONG> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    const LONG engrave = selected.front();
    EXPECT_NE(engrave, plain);
    EXPECT_EQ(Order(), std::vector<LONG>{engrave});
    EXPECT_TRUE(Entity(engrave).As<IUxDbMachineEngrave>());
    EXPECT_EQ(Lead(engrave, "Lead_Valid"), "1");
    EXPECT_EQ(Lead(engrave, "Lead_fInLength"), "3.00");
    // The one length field serves both lead types, so the number is stored as line length and as
    // arc radius.
    EXPECT_EQ(Lead(engrave, "Lead_fInArcRadius"), "3.00");
    EXPECT_GT(PathCount(engrave), 0);
    // The settings keep the text as typed, 3, while the path's attribute holds the formatted 3.00.
    EXPECT_EQ(Default("InLineLength"), "3");
    // The state after the first Apply, to which the first of the two undos must return exactly.
    const core_test::Bytes first = Record(engrave);

    Apply(calculateWithEntry("5"));
    EXPECT_EQ(Selected(), std::vector<LONG>{engrave});
    EXPECT_EQ(Lead(engrave, "Lead_fInLength"), "5.00");
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(engrave), first);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Order(), std::vector<LONG>{plain});
    EXPECT_EQ(Record(plain), original);
    // Two undos use up the whole history, so neither Apply left a second step, for instance one
    // for removing the contour and one for adding its replacement.
    EXPECT_FALSE(CanUndo());
}

// Replacing a contour makes a new object, so whatever the operator had set on the old one has to
// be carried over. A property added to the entity later needs the same care.
TEST_F(LeadOptions, TheReplacingEntityKeepsTheContoursSettingsAndAttributes) {
    const LONG plain = Square(20, 20, 40);
    const auto source = Entity(plain);
    source->put_IsArray(VARIANT_TRUE);
    source->put_Row(3);
    source->put_FillGap(0.25);
    source->put_Output(VARIANT_FALSE);
    com::ComPtr<IExternAttrib> list;
    source->get_UxAttribute(list.Put());
    // A contour may come without an attribute list, in which case one is made and attached before
    // it is filled.
    if (!list) {
        list = core_test::Make<IExternAttrib>(CLSID_ExternAttrib);
        source->put_UxAttribute(list.Get());
    }
    list->SetAttrib(com::Bstr::FromUtf8("MACHINE_DATA").Get(), com::Bstr::FromUtf8("speed=40").Get());
    Select({plain});
    Apply([](Dlg& d) { Calculate(d, true); });
    ASSERT_EQ(Selected().size(), 1u);
    const auto made = Entity(Selected().front());
    // Each variable starts at a value other than the expected one, so a getter that writes nothing
    // fails the test.
    VARIANT_BOOL isArray = VARIANT_FALSE, output = VARIANT_TRUE;
    LONG rows = 0;
    double gap = 0;
    made->get_IsArray(&isArray);
    made->get_Row(&rows);
    made->get_FillGap(&gap);
    made->get_Output(&output);
    EXPECT_EQ(isArray, VARIANT_TRUE);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(gap, 0.25);
    EXPECT_EQ(output, VARIANT_FALSE);
    EXPECT_EQ(Lead(Selected().front(), "MACHINE_DATA"), "speed=40");
    EXPECT_EQ(Lead(Selected().front(), "Lead_Valid"), "1");
}

// Side 0 is Right and 1 is Left. Left along the output direction stores 1 and Right stores -1;
// against the output direction the two swap. The overlap takes its size from the field and its
// sign from the radio button.
TEST_F(LeadOptions, TheOverlapSignAndTheStartDirectionFollowTheChoices) {
    struct Case {
        VARIANT_BOOL along;
        int side;
        int closing;
        const char* startDir;
        const char* overlap;
    };
    const Case cases[] = {{VARIANT_TRUE, 0, 0, "-1", "1.50"},
                          {VARIANT_TRUE, 1, 1, "1", "-1.50"},
                          {VARIANT_FALSE, 0, 0, "1", "1.50"},
                          {VARIANT_FALSE, 1, 1, "-1", "-1.50"}};
    for (const Case& c : cases) {
        // Lead_Valid makes the dialog open with Calculate ticked, so this test does not have to
        // click the box.
        const LONG id = EngraveSquare({{"Lead_Valid", "1"}}, c.along);
        Select({id});
        Apply([&](Dlg& d) {
            List(d, Dlg::kDirectionList)->setCurrentIndex(c.side);
            Button(d, c.closing == 1 ? Dlg::kLeftSpaceRadio : Dlg::kOverlapRadio)->click();
            // The minus sign is typed in both closing modes: overlap must store 1.50 and left
            // space -1.50, so the typed sign counts for nothing on the path.
            Edit(d, Dlg::kOverlapEdit)->setText("-1.5");
        });
        EXPECT_EQ(Lead(id, "Lead_nStartDir"), c.startDir) << c.side << " " << c.along;
        EXPECT_EQ(Lead(id, "Lead_fOverLapLength"), c.overlap);
        // The settings keep the raw text with its minus, unlike the path's attribute.
        EXPECT_EQ(Default("OverLapLength"), "-1.5");
        EXPECT_EQ(Default("StartDirType"), std::to_string(c.side));
    }
}

// With Calculate off, Apply only takes leads away: it empties the built path and marks the leads
// invalid but keeps their sizes. A plain contour is left as it is and is not replaced, and the
// settings are not written.
TEST_F(LeadOptions, ApplyWithoutCalculateEmptiesThePathsAndOneUndoRestoresThem) {
    const LONG plain = Square(100, 100, 30);
    const LONG engrave = EngraveSquare({{"Lead_Valid", "1"}, {"Lead_fInLength", "2"}});
    Select({engrave});
    Apply([](Dlg& d) { Calculate(d, true); });
    ASSERT_GT(PathCount(engrave), 0);
    const core_test::Bytes built = Record(engrave);
    // Taken after the first Apply, which does write the settings, so that a difference later could
    // come only from the second.
    const auto section = win::GetPrivateProfileSection(kSection, Settings());
    Select({plain, engrave});
    Apply([](Dlg& d) { Calculate(d, false); });
    EXPECT_EQ(PathCount(engrave), 0);
    EXPECT_EQ(Lead(engrave, "Lead_Valid"), "0");
    EXPECT_EQ(Lead(engrave, "Lead_fInLength"), "2.00");
    EXPECT_EQ(Order(), (std::vector<LONG>{plain, engrave}));
    // The query for the engrave interface must still fail, which shows that the contour was not
    // converted.
    EXPECT_FALSE(Entity(plain).As<IUxDbMachineEngrave>());
    EXPECT_EQ(win::GetPrivateProfileSection(kSection, Settings()), section);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(engrave), built);
}

TEST_F(LeadOptions, ATextThatIsNoNumberAppliesNothingAndNamesItsField) {
    struct Case {
        int edit;
        const char* typed;
        const char* field;
    };
    // Each text tests a different trap: no digits at all, a valid number followed by a line break
    // and a section heading, and a word that number parsers such as strtod accept. The field names
    // differ between the cases, so the count below does not pick up the message of an earlier
    // case.
    const Case cases[] = {{Dlg::kInLengthEdit, "abc", "Line length"},
                          {Dlg::kOverlapEdit, "2.5\r\n[X]", "Over lap"},
                          {Dlg::kOutAngleEdit, "nan", "Line angle"}};
    for (const Case& c : cases) {
        const LONG id = EngraveSquare({{"Lead_Valid", "0"}});
        Select({id});
        const core_test::Bytes before = Record(id);
        int refusals = 0;
        Open([&](Dlg& d) {
            Calculate(d, true);
            Edit(d, c.edit)->setText(c.typed);
            // If the text with the heading were written to the file unchecked, it could add a
            // section of its own; comparing the section names would show it.
            const auto sections = win::GetPrivateProfileSectionNames(Settings());
            // The message box opens inside the click below, so its answer has to be queued first.
            ui::ModalScript::Instance().Answer(IDOK);  // the refusal
            Button(d, Dlg::kApplyButton)->click();
            EXPECT_EQ(win::GetPrivateProfileSectionNames(Settings()), sections);
            for (const ui::AskedPrompt& p : ui::ModalScript::Instance().Asked())
                refusals +=
                    p.kind == ui::AskedPrompt::Kind::MessageBox && p.text.startsWith(QString::fromUtf8(c.field));
        });
        EXPECT_EQ(Record(id), before) << c.typed;
        // This is the default in its stored form, which is why it reads 2.0 here and 2.00 in the
        // dialog.
        EXPECT_EQ(Default("InLineLength"), "2.0");
        EXPECT_EQ(refusals, 1) << c.typed;
    }
}

TEST_F(LeadOptions, ApplyPassesOverLockedPathsAndGivesAListToAPathWithout) {
    // A plain contour on the locked layer; were it not passed over, Apply would replace it and its
    // identifier would vanish from the order checked below.
    const LONG locked = Square(100, 100, 30, locked_.Get());
    auto bare = core_test::Make<IUxDbEntity>(CLSID_UxDbMachineEngrave);
    bare->put_Geometry(Polyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}).As<IUxGeEntity2d>().Get());
    // Takes the attribute list away, so Apply has to attach a new one before it can store the lead
    // values.
    bare->put_UxAttribute(nullptr);
    const LONG withoutList = AddEntity(bare.Get(), open_.Get());
    const core_test::Bytes lockedBefore = Record(locked);
    Select({locked, withoutList});
    Apply([](Dlg& d) { Button(d, Dlg::kCalculateBox)->click(); });
    EXPECT_EQ(Record(locked), lockedBefore);
    EXPECT_EQ(Order(), (std::vector<LONG>{locked, withoutList}));
    // After Apply only the path that was changed stays selected.
    EXPECT_EQ(Selected(), std::vector<LONG>{withoutList});
    EXPECT_EQ(Lead(withoutList, "Lead_Valid"), "1");
}

// The first point of the path built for the entity.
std::pair<double, double> PathStart(IUxDbEntity* entity) {
    com::ComPtr<IDispatch> set;
    com::ComPtr<IUnknown> path;
    com::ComPtr<IUxGePoint2d> start;
    com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>()->GetTechnicGeometrySet(set.Put());
    set.As<ISet>()->GetAt(0, path.Put());
    // Parameter 0 is the start of the whole built path. With a lead-in that is the outer end of
    // the lead; without one it is the start point on the contour. The set must hold a path, since
    // its first member is used untested.
    path.As<IUxGeCurve2d>()->GetPointByParam(0.0, start.Put());
    double x = 0, y = 0;
    start->get(&x, &y);
    return {x, y};
}

// A lead set here that runs across another contour is left out, as the automatic lead command
// leaves such a lead out, and the operator is told how many contours lost one; a lead that
// crosses nothing stays as set. Both holes of the plate get a 25 mm straight lead-in at angle 0:
// from 25 mm before the hole's start (its lower left corner) along its first edge, which for the
// first hole runs across the small hole to its left.
TEST_F(LeadOptions, ALeadAcrossAnotherContourIsLeftOutAndTheOperatorIsTold) {
    // The plate, then the small hole, which covers x 40 to 50 and y 55 to 65. The first lead runs
    // from (35, 60) to (60, 60) and so crosses both its upright sides. The second runs from (125,
    // 150) to (150, 150), where no contour lies.
    Square(10, 10, 200);
    Square(40, 55, 10);
    struct Case {
        double startX, startY;
        const char* inLength;  // as stored after Apply
    };
    const Case cases[] = {{60, 60, "0.00"}, {150, 150, "25.00"}};
    // Both holes go through one Apply, so the report must count the single contour that lost its
    // lead and not the number selected.
    Select({Square(cases[0].startX, cases[0].startY, 20), Square(cases[1].startX, cases[1].startY, 20)});
    // Prompts recorded from here on belong to this test's Apply, and the loop below starts reading
    // at this index.
    const size_t asked = ui::ModalScript::Instance().Asked().size();
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& dialog) {
        auto& d = static_cast<Dlg&>(dialog);
        Calculate(d, true);
        List(d, Dlg::kInTypeList)->setCurrentIndex(1);
        ASSERT_EQ(Item(d, Dlg::kInTypeList), "Line");
        Edit(d, Dlg::kInLengthEdit)->setText("25");
        Edit(d, Dlg::kInAngleEdit)->setText("0");
        ui::ModalScript::Instance().Answer(IDOK);  // the report
        Button(d, Dlg::kApplyButton)->click();
    });
    Dlg dialog;
    dialog.application = app_;
    dialog.DoModal();
    std::vector<QString> reports;
    for (size_t n = asked; n < ui::ModalScript::Instance().Asked().size(); ++n) {
        const ui::AskedPrompt& p = ui::ModalScript::Instance().Asked()[n];
        if (p.kind == ui::AskedPrompt::Kind::MessageBox) reports.push_back(p.text);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front(), "1 contours got no lead lines, or only one of the two.");
    // Apply replaced the plain holes, so their first identifiers no longer serve; the new ones are
    // taken from the selection.
    const std::vector<LONG> holes = Selected();
    ASSERT_EQ(holes.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startX);
        // Each hole is recognised by its stored start point, written with four decimals such as
        // 60.0000, which makes the check independent of the selection order.
        const auto hole = std::find_if(holes.begin(), holes.end(), [&](LONG id) {
            return Lead(id, "Lead_nStartPoint_X") == shell::FormatFixed(c.startX, 4);
        });
        ASSERT_NE(hole, holes.end());
        EXPECT_EQ(Lead(*hole, "Lead_fInLength"), c.inLength);
        const auto start = PathStart(Entity(*hole).Get());
        // A lead that was left out is stored with length 0.00 and the path starts on the contour,
        // at (60, 60). The other path starts 25 mm earlier, at (125, 150).
        const double lead = std::strcmp(c.inLength, "0.00") == 0 ? 0.0 : 25.0;
        EXPECT_NEAR(start.first, c.startX - lead, 1e-9);
        EXPECT_NEAR(start.second, c.startY, 1e-9);
    }
}

// Fixture for the path editing tool. It extends the dialog fixture because the tool's Space key
// opens that dialog and because LeadSquare builds its leads through it. Mouse input is given in
// drawing coordinates and turned into pixels here.
class TechnicsTool : public LeadOptions {
protected:
    void SetUp() override {
        LeadOptions::SetUp();
        com::RegisterProcessClass(CLSID_ModifyTechnicsPathCmd, "Kestrix.ModifyTechnicsPathCmd.1",
                                  &com::CreateObject<kestrix::ModifyTechnicsPathCmd>);
        // An assertion that fails in SetUp makes GoogleTest skip the test body, so no test runs
        // with an empty command pointer.
        ASSERT_EQ(com::CreateInstance(CLSID_ModifyTechnicsPathCmd, &command_), S_OK);
        command_->OnCreate(app_.Get());
        tool_ = command_.As<ITool>();
    }
    void TearDown() override {
        // Key state lives in a shared tracker, so a test that ends with A held would otherwise
        // affect the next one. The tool and command are then released before their class is
        // revoked and before the drawing they work on goes away.
        ui::KeyStateTracker::Instance().Reset();
        tool_ = nullptr;
        command_ = nullptr;
        com::RevokeClass(CLSID_ModifyTechnicsPathCmd);
        LeadOptions::TearDown();
    }
    void Click(double x, double y) {
        const QPoint p = Pixel(x, y);
        EXPECT_EQ(tool_->OnMouseDown(1, 0, p.x(), p.y()), S_OK);
        tool_->OnMouseUp(1, 0, p.x(), p.y());
    }
    void Key(LONG code) { EXPECT_EQ(tool_->OnKeyUp(code, 0), S_OK); }
    OLE_HANDLE CursorAt(double x, double y) {
        const QPoint p = Pixel(x, y);
        // The cursor depends on what lies under the pointer, so the move must come before the
        // query.
        tool_->OnMouseMove(0, 0, p.x(), p.y());
        OLE_HANDLE cursor = 0;
        tool_->get_Cursor(&cursor);
        return cursor;
    }
    int CursorNumberAt(double x, double y) {
        CursorAt(x, y);
        // CursorNumber belongs to the class and not to the interfaces used here. The cast down is
        // valid because the class is registered in this process, so the pointer leads to the
        // object itself.
        return static_cast<kestrix::ModifyTechnicsPathCmd*>(static_cast<ICommand*>(command_.Get()))->CursorNumber();
    }
    // A machine-engrave square with lead lines, its path built.
    LONG LeadSquare(double x, double y, IUxLayer* layer = nullptr) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbMachineEngrave);
        entity->put_Geometry(
            Polyline({{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}, {x, y}}).As<IUxGeEntity2d>().Get());
        entity.As<ITechnicsProp>()->InitTechnicsData();
        const LONG id = AddEntity(entity.Get(), layer ? layer : open_.Get());
        // The path is built by running the dialog on the new square, which leaves an undo step
        // behind; a test that looks at CanUndo afterwards has to reset the history. The selection
        // is cleared so that the test chooses its own.
        Select({id});
        Apply([](Dlg& d) { Calculate(d, true); });
        Select({});
        return id;
    }
    double StartParam(LONG id) {
        // Stays -1 when nothing is returned, a value that is no position on the contour.
        double param = -1;
        Entity(id).As<ITechnicsProp>()->get_ImportPointParam(&param);
        return param;
    }
    XY StartPoint(LONG id) {
        com::ComPtr<IUxGePoint2d> start;
        // The entity stores the start as a curve parameter, so the point is found by evaluating
        // the contour there.
        CurveOf(id)->GetPointByParam(StartParam(id), start.Put());
        return Read(start.Get());
    }
    Curve CurveOf(LONG id) {
        com::ComPtr<IUxGeEntity2d> geometry;
        Entity(id)->get_Geometry(geometry.Put());
        return geometry.As<IUxGeCurve2d>();
    }
    Points Path(LONG id) {
        com::ComPtr<IDispatch> set;
        Entity(id).As<IUxDbMachineEngrave>()->GetTechnicGeometrySet(set.Put());
        com::ComPtr<IUnknown> path;
        set.As<ISet>()->GetAt(0, path.Put());
        return PolylinePoints(path.As<IUxGeCurve2d>().Get());
    }
    // The lead's own point, held apart from the start on the contour. It can be displaced from
    // that start, which is what the Delete test relies on.
    XY LeadInPoint(LONG id) {
        com::ComPtr<IUxGePoint2d> point;
        Entity(id).As<ITechnicsProp>()->get_ImportPoint(point.Put());
        return Read(point.Get());
    }
    // OnKeyUp carries no coordinates, so a key that acts at the pointer has to take the position
    // from the system cursor, and that is what is moved here.
    void PointerAt(double x, double y) { QCursor::setPos(window_->mapToGlobal(Pixel(x, y))); }
    // Changes only the tracked state and sends the tool no event, so holding A does not set off
    // the browsing that Key(0x41) does.
    static void Hold(LONG key, bool held) {
        held ? ui::KeyStateTracker::Instance().Press(key) : ui::KeyStateTracker::Instance().Release(key);
    }

    com::ComPtr<ICommand> command_;
    com::ComPtr<ITool> tool_;
};

TEST_F(TechnicsTool, IsMadeByItsClassIdentifierWithItsOwnIdentities) {
    // Callers make the command by this identifier and ask for its interface by the next, so a
    // change to either value would break them.
    EXPECT_EQ(com::GuidToString(CLSID_ModifyTechnicsPathCmd), "{3AE203DE-73BE-4F5E-9202-A72E47AFA0E5}");
    EXPECT_EQ(com::GuidToString(IID_IModifyTechnicsPathCmd), "{6D4E4F1A-40AC-4DC9-8B64-8C7A3867A096}");
    EXPECT_TRUE(command_.As<IModifyTechnicsPathCmd>());
    com::Bstr name, category;
    command_->get_Name(name.Out());
    command_->get_Category(category.Out());
    EXPECT_EQ(name.Utf8(), "modifyimportpoint");
    EXPECT_EQ(category.Utf8(), "technics");
    // Starts as true so that the first check also proves that the getter wrote its answer. The
    // command needs at least one path on an unlocked layer: an empty drawing and a locked path
    // alone both leave it disabled.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    command_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    Square(20, 20, 40, locked_.Get());
    command_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_FALSE) << "a locked path only";
    Square(100, 100, 40);
    command_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
}

TEST_F(TechnicsTool, AClickMovesTheLeadStartAndIsOneUndoStep) {
    const LONG id = LeadSquare(20, 20);
    const core_test::Bytes before = Record(id);
    // The right side lies at x = 60, so the click at x = 63 snaps to (60, 40). The stored start
    // has to be this point on the contour, not the point clicked.
    Click(63, 40);  // 3 px right of the right side
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
    EXPECT_EQ(Lead(id, "Lead_nStartPoint_X"), "60.0000");
    EXPECT_EQ(Lead(id, "Lead_nStartPoint_Y"), "40.0000");
    // The contour part of the path starts there: the lead-in ends on the new start point.
    const Points path = Path(id);
    EXPECT_NE(std::find(path.begin(), path.end(), XY{60, 40}), path.end());
    EXPECT_EQ(StartPoint(id), (XY{60, 40}));
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(id), before);

    // 10 px from everything: the selection is cleared, nothing changes.
    Select({id});
    const core_test::Bytes now = Record(id);
    Click(100, 150);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Record(id), now);
}

// The right side runs from y = 20 to 60, so a click at y = 30 is (30 - 20) / 40 = 0.25 along it.
// The copy lies 100 further in both directions and must get the same parameter, which puts its
// start at (160, 130). Both squares end up selected although neither was before.
TEST_F(TechnicsTool, WithAHeldTheClickCarriesTheStartToTranslatedCopies) {
    const LONG source = Square(20, 20, 40);
    const LONG copy = Square(120, 120, 40);
    Hold(0x41, true);
    Click(60, 30);
    Hold(0x41, false);
    EXPECT_EQ(Selected(), (std::vector<LONG>{source, copy}));
    // Only the fraction is compared, since the whole part of the parameter counts the sides before
    // this one.
    EXPECT_NEAR(StartParam(source) - std::floor(StartParam(source)), 0.25, 1e-6);
    EXPECT_NEAR(StartParam(copy), StartParam(source), 1e-6);
}

// Flipping the direction alone would leave the old path in place, so the records are compared as
// well. One undo must restore all three paths, which requires the whole selection to be changed in
// a single step.
TEST_F(TechnicsTool, FFlipsAndRebuildsEverySelectedLeadPath) {
    const LONG ids[] = {LeadSquare(10, 10), LeadSquare(60, 60), LeadSquare(110, 110)};
    std::vector<core_test::Bytes> before;
    for (LONG id : ids) before.push_back(Record(id));
    Select({ids[0], ids[1], ids[2]});
    Key(0x46);
    for (size_t k = 0; k < 3; ++k) {
        VARIANT_BOOL along = VARIANT_TRUE;
        Entity(ids[k]).As<ITechnicsProp>()->get_OutPrintDir(&along);
        EXPECT_EQ(along, VARIANT_FALSE) << k;
        EXPECT_NE(Record(ids[k]), before[k]) << "path " << k << " rebuilt";
    }
    ASSERT_EQ(undo_->Undo(), S_OK);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Record(ids[k]), before[k]) << k;
}

TEST_F(TechnicsTool, FWithAHeldFlipsAndCarriesTheStartToTranslatedCopiesAsOneStep) {
    const LONG source = Square(20, 20, 40);
    const LONG copy = Square(120, 120, 40);
    Click(60, 30);  // the start a quarter along the right side, copies untouched without A
    // Makes sure that the two starts differ beforehand; otherwise the equality checked after the
    // key would prove nothing.
    ASSERT_NE(StartParam(copy), StartParam(source));
    const core_test::Bytes before[] = {Record(source), Record(copy)};
    // Only the source is selected, so the copy must be found by its shape.
    Select({source});
    Hold(0x41, true);
    Key(0x46);
    Hold(0x41, false);
    VARIANT_BOOL along = VARIANT_TRUE;
    Entity(source).As<ITechnicsProp>()->get_OutPrintDir(&along);
    EXPECT_EQ(along, VARIANT_FALSE);
    EXPECT_EQ(Selected(), (std::vector<LONG>{source, copy}));
    EXPECT_NEAR(StartParam(copy), StartParam(source), 1e-6);
    // The flip and the carried start are undone together. The step made by the first click lies
    // beneath and stays, so the recorded state still has the moved start.
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(source), before[0]);
    EXPECT_EQ(Record(copy), before[1]);
}

TEST_F(TechnicsTool, DeleteNearADisplacedLeadPointPutsItBackOnTheStart) {
    const LONG id = LeadSquare(20, 20);
    const XY start = StartPoint(id);
    // Set directly on the entity and not through the tool, so the displacement is no undo step and
    // the last undo returns to it.
    Entity(id).As<ITechnicsProp>()->put_ImportPoint(Point({start.x + 10, start.y - 10}).Get());
    const core_test::Bytes displaced = Record(id);
    // Drops the step that LeadSquare left, so that CanUndo then speaks for the Delete key alone.
    undo_->Reset();
    Select({id});
    PointerAt(start.x + 30, start.y + 30);  // far from both lead points: nothing moves
    Key(0x2E);
    EXPECT_EQ(Record(id), displaced);
    EXPECT_FALSE(CanUndo());
    // The displaced point is at +10, -10 from the start, so this pointer is about 1.4 units from
    // it. The earlier position, at +30, +30, was more than 40 units from both points.
    PointerAt(start.x + 11, start.y - 9);
    Key(0x2E);
    EXPECT_EQ(LeadInPoint(id), start);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Record(id), displaced);
}

// OK has to store the leads just as Apply does, so the plain contour is again replaced by an
// engrave entity with a new identifier.
TEST_F(TechnicsTool, SpaceOpensTheOptionsForAnEditablePathAndOKApplies) {
    const LONG locked = Square(100, 100, 30, locked_.Get());
    Select({locked});
    Key(0x20);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty()) << "no options for a locked path";
    const LONG plain = Square(20, 20, 40);
    Select({plain});
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& d) {
        Calculate(static_cast<Dlg&>(d), true);
        Button(static_cast<Dlg&>(d), IDOK)->click();
    });
    Key(0x20);
    // The count also covers the first key press, so this shows once more that the locked path
    // opened nothing.
    ASSERT_EQ(ui::ModalScript::Instance().Asked().size(), 1u);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().front().kind, ui::AskedPrompt::Kind::Dialog);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_NE(Selected().front(), plain);
    EXPECT_EQ(Lead(Selected().front(), "Lead_Valid"), "1");
}

TEST_F(TechnicsTool, ABrowsesForwardAndZBackClampedAtTheEnds) {
    const LONG ids[] = {Square(10, 10, 20), Square(60, 60, 20), Square(110, 110, 20)};
    struct Step {
        LONG key;
        LONG shown;
    };
    // With nothing selected the first A goes to the second path, as if the first were current.
    // Further presses stop at the last path and Z stops at the first, with no wrapping round at
    // either end.
    const Step steps[] = {{0x41, ids[1]}, {0x41, ids[2]}, {0x41, ids[2]},
                          {0x5A, ids[1]}, {0x5A, ids[0]}, {0x5A, ids[0]}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Selected(), std::vector<LONG>{s.shown}) << s.key;
    }
}

// Finding a path under the pointer ignores the lock, which takes effect only when the click would
// edit. The pointer at x = 62 is 2 units off the right side at x = 60, near enough to count as
// over it.
TEST_F(TechnicsTool, TheCrossShowsOverALockedPathWhoseClickEditsNothing) {
    const LONG locked = Square(20, 20, 40, locked_.Get());
    const core_test::Bytes before = Record(locked);
    EXPECT_EQ(CursorNumberAt(62, 40), kestrix::kCrossCursor);
    EXPECT_EQ(CursorNumberAt(100, 150), kestrix::kSelectCursor);
    Click(62, 40);
    EXPECT_EQ(Record(locked), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(TechnicsTool, KeysWithoutASelectionDoNothing) {
    Square(20, 20, 40);
    // F, Space and Delete act on the selection, so with none they must neither open the dialog nor
    // leave an empty undo step.
    for (LONG key : {0x46, 0x20, 0x2E}) Key(key);
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace kestrix_test
