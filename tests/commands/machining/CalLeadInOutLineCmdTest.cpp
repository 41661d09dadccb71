// The lead-line command, made by class identifier and driven through ICommand on a drawing shown
// in a Map control: its dialogs answered through the modal script, the written lead attributes,
// the undo step, the gathering of contours and the settings it writes back.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <map>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/AutoLeadOptionsDlg.h"
#include "commands/machining/CalLeadInOutLineCmd.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/TemplateDialog.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/core/CoreTestSupport.h"

namespace kestrix_test {
namespace {

using kestrix::CAutoLeadAdvancedDlg;
using kestrix::CAutoLeadOptionsDlg;

// Set and Get both work on this section of the library settings.
constexpr char kAuto[] = "AutoCalLeadInAndOutTrack";

// Adds the command, its settings and readers for its results to the shared drawing fixture. A test
// sets parameters, draws contours, calls Run and then reads the lead attributes back as text.
class LeadCommand : public DrawingFixture {
protected:
    // The base fixture comes first, as it provides the application and layers used here. Both
    // classes must be registered before a test makes a command by its identifier, and the script
    // must run before a dialog opens.
    void SetUp() override {
        DrawingFixture::SetUp();
        com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                                  &com::CreateObject<kestrix::UxDbMachineEngrave>);
        com::RegisterProcessClass(CLSID_CalLeadInOutLineCmd, "Kestrix.CalLeadInOutLineCmd.1",
                                  &com::CreateObject<kestrix::CalLeadInOutLineCmd>);
        ui::ModalScript::Instance().Start();
        // A known parameter set: arcs of 2.5, mid-line starts, no checks.
        const std::pair<const char*, const char*> values[] = {
            {"ReserveBlockType", "1"},   {"OverLapLength", "0"},
            {"InLeadLineType", "0"},     {"InLeadLineLength", "2.5"},
            {"OutLeadLineType", "0"},    {"OutLeadLineLength", "2.5"},
            {"AutoAdjustStartPos", "1"}, {"AutoAdjustStartPosToMidLine", "1"},
            {"KnifeGapOffset", "0"},     {"GetDataByLayer", "0"},
            {"AutoCheckDataRight", "0"}, {"AutoCheckIntersect", "0"},
            {"AutoCheckTimes", "2"},     {"MaxLeadLineLen", "10.0"}};
        // Writes the whole set before each test, so a value left by an earlier test has no effect.
        for (const auto& [key, value] : values) Set(key, value);
    }
    // Undoes SetUp in reverse order, with the drawing last.
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        com::RevokeClass(CLSID_CalLeadInOutLineCmd);
        com::RevokeClass(CLSID_UxDbMachineEngrave);
        DrawingFixture::TearDown();
    }

    static void Set(const char* key, const char* value) {
        kestrix::LibrarySettings().WriteProfileString(kAuto, key, value);
    }
    // The fallback "unset" tells a missing key from one that holds an empty value.
    static std::string Get(const char* key) {
        return kestrix::LibrarySettings().ReadProfileString(kAuto, key, "unset");
    }

    // Makes a new command on each call, already attached to the fixture's application.
    com::ComPtr<ICommand> Command() {
        com::ComPtr<ICommand> command;
        EXPECT_EQ(com::CreateInstance(CLSID_CalLeadInOutLineCmd, &command), S_OK);
        if (command) {
            EXPECT_EQ(command->OnCreate(app_.Get()), S_OK);
        }
        return command;
    }
    // Clicks the command with OK in its dialog as it opens.
    void Run() {
        // The answer must be queued before the click, because the dialog opens and closes inside
        // OnClick.
        ui::ModalScript::Instance().Answer(IDOK);
        EXPECT_EQ(Command()->OnClick(), S_OK) << ErrorText();
    }
    // Gives the pending COM error description for a failure message, or empty text if there is
    // none.
    static std::string ErrorText() {
        com::ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.Put()) != S_OK || !info) return {};
        com::Bstr text;
        info->GetDescription(text.Out());
        return text.Utf8();
    }

    // Draws a closed rectangle, counter-clockwise when x0 < x1 and y0 < y1. Without a layer it
    // goes on the open one.
    LONG AddRect(double x0, double y0, double x1, double y1, IUxLayer* layer = nullptr) {
        return Add(Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}), layer ? layer : open_.Get());
    }
    std::vector<LONG> Order() { return kestrix::DrawingOrder(system_.Get()); }
    // The id of the drawing's object whose box starts at (x, y).
    LONG At(double x, double y) {
        // A run can replace a plain contour by a new entity with another id, so tests find the
        // result by its place. The first match in drawing order counts, and -1 means that none was
        // found.
        for (LONG id : Order()) {
            const Box b = BoxOf(id);
            if (std::fabs(b.xMin - x) < 1e-6 && std::fabs(b.yMin - y) < 1e-6) return id;
        }
        return -1;
    }
    // Returns an empty map both for an entity without an attribute list and for one whose list is
    // empty.
    std::map<std::string, std::string> Attributes(LONG id) {
        std::map<std::string, std::string> values;
        com::ComPtr<IExternAttrib> list;
        Entity(id)->get_UxAttribute(list.Put());
        LONG count = 0;
        if (list) list->get_Count(&count);
        for (LONG k = 0; k < count; ++k) {
            com::Bstr name, value;
            list->GetAttrib(k, name.Out(), value.Out());
            values[name.Utf8()] = value.Utf8();
        }
        return values;
    }
    // Attribute names are stored in upper case, so the name is raised before the lookup:
    // Lead_Valid is sought as LEAD_VALID. A missing attribute gives "absent", which no test
    // mistakes for a value.
    std::string Lead(LONG id, std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        const auto values = Attributes(id);
        const auto found = values.find(name);
        return found == values.end() ? "absent" : found->second;
    }
    // Counts by undoing until nothing is left, then redoes the same number of steps, so the
    // drawing ends as it was and the test can go on with it.
    int UndoDepth() {
        int depth = 0;
        while (CanUndo() && undo_->Undo() == S_OK) ++depth;
        for (int k = 0; k < depth; ++k) undo_->Redo();
        return depth;
    }
    // How many message boxes showed the library's text of the number (its count put in).
    static int Asked(int number, int count = 0) {
        // The wanted text is built as the command would show it, with the count in place of %d.
        // Texts without %d ignore the count. Only message boxes with exactly this text are
        // counted, not dialogs.
        std::string wanted = kestrix::LibraryString(number);
        if (const size_t at = wanted.find("%d"); at != std::string::npos) wanted.replace(at, 2, std::to_string(count));
        const auto& asked = ui::ModalScript::Instance().Asked();
        return static_cast<int>(std::count_if(asked.begin(), asked.end(), [&](const ui::AskedPrompt& p) {
            return p.kind == ui::AskedPrompt::Kind::MessageBox && p.text.toStdString() == wanted;
        }));
    }
};

TEST_F(LeadCommand, IsMadeByItsClassIdentifierWithItsOwnIdentities) {
    EXPECT_EQ(com::GuidToString(CLSID_CalLeadInOutLineCmd), "{30F09177-2404-485D-B056-2063D4120D43}");
    EXPECT_EQ(com::GuidToString(IID_ICalLeadInOutLineCmd), "{D6664806-E322-4162-B15F-24C539F35BD3}");
    const auto command = Command();
    ASSERT_TRUE(command);
    com::Bstr name, category;
    command->get_Name(name.Out());
    command->get_Category(category.Out());
    EXPECT_EQ(name.Utf8(), "CalLeadinoutline");
    EXPECT_EQ(category.Utf8(), "technics");
    // The command must also answer for its own interface, not just for ICommand.
    EXPECT_TRUE(command.As<ICalLeadInOutLineCmd>());
    VARIANT_BOOL enabled = VARIANT_FALSE;
    command->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
}

// The side of 100 along y = 0 has its middle at (50, 0). Attributes are stored as text, so the
// number of decimals is checked along with the value.
TEST_F(LeadCommand, AMidLineStartLiesInTheMiddleOfTheFirstLongSide) {
    AddRect(0, 0, 100, 10);
    Run();
    const LONG id = At(0, 0);
    EXPECT_EQ(Lead(id, "Lead_nStartPoint_X"), "50.0000");
    EXPECT_EQ(Lead(id, "Lead_nStartPoint_Y"), "0.0000");
}

// Both leads start at 8, below the length limit of 10. With two passes the hole ends at 2.00,
// which is 8 halved twice; with one pass its leads end at 0.00. The outer contour keeps 8.00 in
// both rounds.
TEST_F(LeadCommand, LeadsThatLeaveAHoleAreHalvedTestedOnceMoreAndDroppedWhenStillOutside) {
    struct Case {
        const char* passes;
        const char* hole;
    };
    for (const Case& c : {Case{"2", "2.00"}, Case{"1", "0.00"}}) {
        // Clears the contours of the round before, which At would otherwise find first. Order
        // returns its own list, so removing objects does not disturb the loop.
        for (LONG id : Order()) system_->Remove(id);
        AddRect(-45, -45, 55, 55);
        AddRect(0, 0, 10, 10);
        Set("InLeadLineLength", "8");
        Set("OutLeadLineLength", "8");
        Set("AutoCheckIntersect", "1");
        Set("AutoCheckTimes", c.passes);
        ui::ModalScript::Instance().Start();
        Run();
        const LONG hole = At(0, 0), outer = At(-45, -45);
        EXPECT_EQ(Lead(hole, "Lead_nStartPoint_X"), "5.0000") << c.passes;
        EXPECT_EQ(Lead(hole, "Lead_fInArcRadius"), c.hole) << c.passes;
        EXPECT_EQ(Lead(hole, "Lead_fOutArcRaius"), c.hole) << c.passes;
        EXPECT_EQ(Lead(outer, "Lead_fInArcRadius"), "8.00") << c.passes;
        EXPECT_EQ(Lead(outer, "Lead_fOutArcRaius"), "8.00") << c.passes;
        // A dropped lead is reported once.
        EXPECT_EQ(Asked(488, 1), std::string(c.hole) == "0.00" ? 1 : 0) << c.passes;
    }
}

// The first run replaces the plain polyline by a machine-engrave entity with a new id. The second
// finds that entity and changes it in place, so the drawing order stays equal and one undo must
// bring back the earlier record.
TEST_F(LeadCommand, ARunIsOneUndoStepThatRestoresTheEntitiesByteForByte) {
    Set("KnifeGapOffset", "-0.3");
    const LONG plain = AddRect(10, 10, 60, 40);
    Run();
    const std::vector<LONG> order = Order();
    ASSERT_EQ(order.size(), 1u);
    const LONG engrave = order.front();
    EXPECT_NE(engrave, plain);
    EXPECT_TRUE(Entity(engrave).As<IUxDbMachineEngrave>());
    // Drawing the rectangle adds no undo step here, so the single step is the run itself.
    EXPECT_EQ(UndoDepth(), 1);
    auto names = Attributes(engrave);
    EXPECT_EQ(names.size(), 16u);
    for (const auto& [name, value] : names) EXPECT_EQ(name, QString::fromStdString(name).toUpper().toStdString());
    // The setting was -0.3, but the attribute holds the size without the sign.
    EXPECT_EQ(Lead(engrave, "Lead_fKnifeGapOffset"), "0.30");
    const auto first = core_test::RecordOf(Entity(engrave).Get());

    // The length must differ from the first run, or the two records would be equal and the undo
    // check would prove nothing.
    Set("InLeadLineLength", "4");
    Run();
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(UndoDepth(), 2);
    EXPECT_EQ(Attributes(engrave).size(), 16u);
    EXPECT_EQ(Lead(engrave, "Lead_fInArcRadius"), "4.00");
    EXPECT_NE(core_test::RecordOf(Entity(engrave).Get()), first);
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(core_test::RecordOf(Entity(engrave).Get()), first);
}

TEST_F(LeadCommand, AnEntityWithoutAttributeListGetsOneAndItsLeads) {
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbMachineEngrave);
    entity->put_Geometry(Polyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}).As<IUxGeEntity2d>().Get());
    // Takes the attribute list away, so the run has to make one before it can write.
    entity->put_UxAttribute(nullptr);
    const LONG id = AddEntity(entity.Get(), open_.Get());
    Run();
    // The entity already is a machine engrave, so it is written under its old id and need not be
    // looked up again.
    EXPECT_EQ(Attributes(id).size(), 16u);
    EXPECT_EQ(Lead(id, "Lead_Valid"), "1");
}

TEST_F(LeadCommand, AContourOfOnePointGetsItsLeadsButNoPath) {
    // Four equal points form a contour without length or area. It must still be replaced and given
    // its start and the radius from the settings.
    const LONG id = Add(Polyline({{5, 5}, {5, 5}, {5, 5}, {5, 5}}));
    Run();
    const LONG written = Order().back();
    EXPECT_NE(written, id);
    EXPECT_EQ(Lead(written, "Lead_nStartPoint_X"), "5.0000");
    EXPECT_EQ(Lead(written, "Lead_fInArcRadius"), "2.50");
}

TEST_F(LeadCommand, AClosedContourWithoutCandidatesKeepsItsOwnStartAndTheSettingsLeads) {
    const LONG id = AddRect(0, 0, 10, 10);
    {
        // The block ends the calculator and its edit record before the drawing is read below.
        kestrix::AutoLeadCalculator calculator;
        kestrix::LeadEditRecord record(app_.Get());
        calculator.application = app_;
        auto contour = std::make_unique<kestrix::LeadContour>();
        contour->objectId = id;
        contour->closed = 1;  // but no polyline to search on
        // The start (10, 5) is not the middle of the rectangle's first side, so finding it in the
        // attributes shows that the record's own start was used.
        contour->start = contour->end = ge::Point2d(10, 5);
        contour->maxX = contour->maxY = 10;
        calculator.contours.push_back(std::move(contour));
        calculator.Run(record);
    }
    const LONG written = Order().back();
    EXPECT_EQ(Lead(written, "Lead_nStartPoint_X"), "10.0000");
    EXPECT_EQ(Lead(written, "Lead_nStartPoint_Y"), "5.0000");
    EXPECT_EQ(Lead(written, "Lead_fOutArcRaius"), "2.50");
}

TEST_F(LeadCommand, AContourWhoseKerfOffsetVanishesIsLeftOutAndReported) {
    Set("KnifeGapOffset", "1");
    AddRect(0, 0, 60, 60);
    // The hole is 1 wide and loses 1 on each side, which leaves 1 - 2 = -1. Growing the outer
    // square by the same offset is no problem, so only the hole is left out.
    AddRect(20, 20, 21, 21);  // a hole that an inward offset of 1 leaves nothing of
    Run();
    EXPECT_EQ(Lead(At(0, 0), "Lead_Valid"), "1");
    // "absent" shows that the hole received no lead data at all, not leads of length 0.
    EXPECT_EQ(Lead(At(20, 20), "Lead_Valid"), "absent");
    EXPECT_EQ(Asked(488, 1), 1);
}

// ---- gathering ----

TEST_F(LeadCommand, TheSelectionGivesTaggedItemsOfFeatureLayersAndPassesOverGroups) {
    const LONG a = AddRect(0, 0, 10, 10), b = AddRect(20, 0, 30, 10), c = AddRect(40, 0, 50, 10);
    const LONG system = AddRect(60, 0, 70, 10, system_layer_.Get());
    // Made as the class itself, because GatherSelection is called directly and not through
    // ICommand.
    auto command = com::MakeObject<kestrix::CalLeadInOutLineCmd>();
    command->OnCreate(app_.Get());
    kestrix::GeoEntityList items;
    Select({a, b, system, c});
    ASSERT_EQ(command->GatherSelection(items), 1);
    // Four objects are selected, but the one on the system layer is left out. The others keep the
    // order of selection and carry their drawing ids as tags.
    ASSERT_EQ(items.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(kestrix::GetTechOid(*items[k]), (std::vector<LONG>{a, b, c})[k]);
    kestrix::FreeGeoEntityList(items);

    std::vector<LONG> groups;
    for (int k = 0; k < 2; ++k) {
        auto group = core_test::Make<IUxDbGroup>(CLSID_UxDbGroup);
        group->SetRefMap(map_.Get());
        group->Add(AddRect(0, 20.0 * k + 20, 10, 20.0 * k + 30));  // a group takes its member's layer
        groups.push_back(AddEntity(group.As<IUxDbEntity>().Get(), open_.Get()));
    }
    Select({groups[0], a, groups[1]});
    ASSERT_EQ(command->GatherSelection(items), 1);
    // Only the plain contour between the two groups is gathered, and the two groups together raise
    // one message.
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(Asked(492), 1);
    kestrix::FreeGeoEntityList(items);
}

// The layers are met in the order 3, 1, 3. Layer 3 is handled first with both of its contours and
// then layer 1 with one, so the new entities arrive as 2 and 1, not as 1, 1 and 1.
TEST_F(LeadCommand, LayerByLayerCalculatesEachLayerOnceInTheOrderFirstMet) {
    const auto layer3 = AddLayer(3), layer1 = AddLayer(1);
    AddRect(0, 0, 10, 10, layer3.Get());
    AddRect(20, 0, 30, 10, layer1.Get());
    AddRect(40, 0, 50, 10, layer3.Get());
    Set("GetDataByLayer", "1");
    // Clears the events raised by drawing the rectangles, so that only those of the run are
    // counted.
    Events().clear();
    Run();
    std::vector<size_t> created;
    for (const MapEvent& e : Events())
        if (e.element && e.type == ChangeType_NewGeo) created.push_back(e.ids.size());
    EXPECT_EQ(created, (std::vector<size_t>{2, 1}));
    // Both layers share one undo step.
    EXPECT_EQ(UndoDepth(), 1);
}

TEST_F(LeadCommand, LeadsAndKerfAllBelowAThousandthComputeNothing) {
    struct Case {
        const char* in;
        bool runs;
    };
    for (const Case& c : {Case{"0.0005", false}, Case{"0.001", true}}) {
        for (LONG id : Order()) system_->Remove(id);
        const LONG id = AddRect(0, 0, 10, 10);
        // With the lead-out at 0 here and the kerf at 0 from SetUp, the lead-in typed into the
        // dialog alone decides: 0.0005 computes nothing, while 0.001 lies on the limit and does.
        Set("OutLeadLineLength", "0");
        // The callback types the length while the dialog is open, before OK is given.
        ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& d) {
            qobject_cast<QLineEdit*>(
                static_cast<shell::TemplateDialog&>(d).GetDlgItem(CAutoLeadOptionsDlg::kInLengthEdit))
                ->setText(c.in);
        });
        EXPECT_EQ(Command()->OnClick(), S_OK);
        // A calculated contour is replaced and so has a new id; the old id in front means that
        // nothing was done.
        EXPECT_EQ(Order().front() != id, c.runs) << c.in;
    }
}

TEST_F(LeadCommand, AnImageAmongContoursIsPassedOverWithOneMessage) {
    std::vector<LONG> ids;
    for (int k = 0; k < 5; ++k) ids.push_back(AddRect(20.0 * k, 0, 20.0 * k + 10, 10));
    kestrix::GeoEntityList items;
    auto command = com::MakeObject<kestrix::CalLeadInOutLineCmd>();
    command->OnCreate(app_.Get());
    ASSERT_EQ(command->CollectLayerContours(-1, items), 1);
    // The image goes between the second and third contour, so the test also shows that the
    // calculation goes on after it.
    items.insert(items.begin() + 2, std::make_unique<kestrix::GeoImageEntity>("picture.bmp"));
    {
        kestrix::AutoLeadCalculator calculator;
        kestrix::LeadEditRecord record(app_.Get());
        calculator.application = app_;
        calculator.SetContours(items);
        calculator.Run(record);
    }
    kestrix::FreeGeoEntityList(items);
    EXPECT_EQ(Asked(459), 1);
    const auto order = Order();
    // The contours were replaced one for one, and the image added nothing to the drawing.
    ASSERT_EQ(order.size(), 5u);
    for (LONG id : order) EXPECT_EQ(Lead(id, "Lead_Valid"), "1");
}

TEST_F(LeadCommand, APathRebuiltBeforeAPlainContourStillCounts) {
    AddRect(0, 0, 10, 10);
    // Gives the first contour its lead data, so that there is a path to rebuild.
    Run();
    AddRect(20, 0, 30, 10);  // last in the drawing order, without lead data
    auto command = com::MakeObject<kestrix::CalLeadInOutLineCmd>();
    command->OnCreate(app_.Get());
    // The result must stay 1 although the contour visited last has nothing to rebuild.
    EXPECT_EQ(command->RebuildTechnicsPaths(), 1);
}

// ---- settings and dialogs ----

TEST_F(LeadCommand, CancelStillWritesTheClampedParametersBack) {
    Set("InLeadLineLength", "12");
    Set("AutoCheckTimes", "7");
    ui::ModalScript::Instance().Answer(IDCANCEL);
    EXPECT_EQ(Command()->OnClick(), S_OK);
    EXPECT_EQ(Get("InLeadLineLength"), "10.000000");
    EXPECT_EQ(Get("AutoCheckTimes"), "7");
}

// Adds typed access to dialog controls. Most of its tests open the dialog on a parameter object of
// their own, without running the command.
class LeadDialogs : public LeadCommand {
protected:
    // The dialog must be a TemplateDialog, as the cast does not check it. The result is null if
    // the number belongs to a control of another kind.
    static QLineEdit* EditOf(QDialog& d, int number) {
        return qobject_cast<QLineEdit*>(static_cast<shell::TemplateDialog&>(d).GetDlgItem(number));
    }
    static QAbstractButton* ButtonOf(QDialog& d, int number) {
        return qobject_cast<QAbstractButton*>(static_cast<shell::TemplateDialog&>(d).GetDlgItem(number));
    }
};

TEST_F(LeadDialogs, TheOverlapOpensWithItsSignAndStoresBySideChosen) {
    struct Case {
        double overlap;
        const char* shown;
        bool leftSpace;
        bool chooseOverlap;
        double stored;
    };
    // A negative overlap opens as left space with its sign shown. Plain OK stores -0.5 again, but
    // choosing the overlap button first stores 0.5: the side chosen sets the sign. Zero opens as
    // left space and stays 0.
    const Case cases[] = {
        {-0.5, "-0.50", true, false, -0.5}, {-0.5, "-0.50", true, true, 0.5}, {0.0, "0.00", true, false, 0.0}};
    for (const Case& c : cases) {
        kestrix::AutoLeadParameters parameters;
        parameters.overLapLength = c.overlap;
        std::string shown;
        bool leftSpace = false;
        // The callback runs inside DoModal, so the values it reads are checked only after that
        // call.
        ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& d) {
            shown = EditOf(d, CAutoLeadOptionsDlg::kOverlapEdit)->text().toStdString();
            leftSpace = ButtonOf(d, CAutoLeadOptionsDlg::kLeftSpaceRadio)->isChecked();
            if (c.chooseOverlap) ButtonOf(d, CAutoLeadOptionsDlg::kOverlapRadio)->click();
        });
        CAutoLeadOptionsDlg dialog(parameters, nullptr);
        dialog.DoModal();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(leftSpace, c.leftSpace);
        EXPECT_EQ(parameters.overLapLength, c.stored);
        EXPECT_EQ(dialog.accepted, 1);
    }
}

TEST_F(LeadDialogs, AnglesAreEnabledForLineLeadsOnly) {
    kestrix::AutoLeadParameters parameters;
    parameters.inLeadLineType = 0;
    // Both start as the opposite of what is expected, so the test fails if the callback never
    // runs.
    bool before = true, after = false;
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& d) {
        before = static_cast<shell::TemplateDialog&>(d).GetDlgItem(CAutoLeadOptionsDlg::kInAngleEdit)->isEnabled();
        // Entry 0 is the arc and entry 1 the line; the change must enable the angle at once, while
        // the dialog is open.
        qobject_cast<QComboBox*>(static_cast<shell::TemplateDialog&>(d).GetDlgItem(CAutoLeadOptionsDlg::kInTypeList))
            ->setCurrentIndex(1);
        after = static_cast<shell::TemplateDialog&>(d).GetDlgItem(CAutoLeadOptionsDlg::kInAngleEdit)->isEnabled();
    });
    CAutoLeadOptionsDlg dialog(parameters, nullptr);
    dialog.DoModal();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(parameters.inLeadLineType, 0);  // Cancel writes nothing
}

TEST_F(LeadDialogs, AdvancedOkThenMainCancelKeepsTheAdvancedValuesAndReportsAccepted) {
    kestrix::AutoLeadParameters parameters;
    parameters.knifeGapOffset = 0.0;
    // Without start adjustment the mid-line box must be disabled, which the second callback
    // records.
    parameters.autoAdjustStartPos = 0;
    parameters.inLeadLineLength = 2.5;
    bool midLineEnabled = true;
    ui::ModalScript::Instance().Answer(IDCANCEL, [&](QDialog& d) {
        EditOf(d, CAutoLeadOptionsDlg::kInLengthEdit)->setText("7");
        // The click opens the advanced dialog while this callback is still running, so the answer
        // for it has to be queued before DoModal as well.
        ButtonOf(d, CAutoLeadOptionsDlg::kAdvancedButton)->click();
    });
    ui::ModalScript::Instance().Answer(IDOK, [&](QDialog& d) {
        midLineEnabled =
            static_cast<shell::TemplateDialog&>(d).GetDlgItem(CAutoLeadAdvancedDlg::kStartAtMidLineBox)->isEnabled();
        EditOf(d, CAutoLeadAdvancedDlg::kWidthEdit)->setText("0.2");
        ButtonOf(d, CAutoLeadAdvancedDlg::kCheckIntersectBox)->setChecked(true);
    });
    CAutoLeadOptionsDlg dialog(parameters, nullptr);
    dialog.DoModal();
    EXPECT_FALSE(midLineEnabled);
    // Set by the OK of the advanced dialog, although the main one was cancelled.
    EXPECT_EQ(dialog.accepted, 1);
    EXPECT_EQ(parameters.knifeGapOffset, 0.2);
    EXPECT_EQ(parameters.autoCheckIntersect, 1);
    EXPECT_EQ(parameters.inLeadLineLength, 2.5);
}

}  // namespace
}  // namespace kestrix_test
