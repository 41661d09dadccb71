// The manager of the process types, with a test type standing in for the real ones: which types
// the settings create, the process type each layer gets by default, the layer values of the
// control panel, generation and checks by layer, and the change level.
#include <gtest/gtest.h>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/processes/TechnicsManager.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace technics {
namespace {

using technics_test::TechnicsTest;

// A process type that records what is asked of it. Its layer settings are its mode and one key.
class TestTechnics : public Technics {
public:
    // The code and type flag are members of the base class and are set at construction; the
    // caption's text number is only kept here, because Init is what turns it into a caption.
    TestTechnics(std::string_view identifier, std::int32_t flag, int captionText) : captionText_(captionText) {
        code = identifier;
        typeFlag = flag;
    }
    int Init(int index) override {
        initIndex = index;
        return InitFromSettings("TestCoordSysOID", captionText_);
    }
    // Fills slots 1 to 3 by index and leaves slot 0 to the manager, so the vector must already
    // hold at least four strings.
    int FormatValues(std::vector<std::string>& values) override {
        values[1] = caption;
        values[2] = "12.50";
        values[3] = std::to_string(layer);
        return 1;
    }
    // Writes to the section of the layer the type is bound to at the moment, so the settings file
    // and the layer must be set before the call.
    int WriteLayerSettings() override {
        WriteTechnicsMode();
        shell::WriteIniString(settingsFile, LayerSection(), "TestPower", "40.0");
        return 1;
    }
    // The block is added before the items are looked at: a call with no items returns 0 and still
    // leaves one block in the lists. The case of layer 10 without items counts on this.
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override {
        auto list = std::make_unique<OutputRecordList>();
        list->coordSystemId = coordSystemId;
        list->blockKind = OutputRecordList::kPathBlock;
        // The layer number in the header lets a test see which layer the type was bound to when it
        // generated.
        list->header.SetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", std::to_string(layer));
        lists.push_back(std::move(list));
        return items.empty() ? 0 : 1;
    }
    int CheckLayerItems(kestrix::GeoEntityList& items) override { return items.empty() ? 0 : 1; }
    int Exit() override {
        ++exits;
        return 1;
    }

    int initIndex = -1;
    // Static, so that the count can still be read after the manager has destroyed the objects. It
    // is shared by all tests, so a test that reads it sets it to zero first.
    static inline int exits = 0;

private:
    int captionText_;
};

std::unique_ptr<Technics> MakeEngrave() { return std::make_unique<TestTechnics>(kTechnicsLaserEngrave, 2, 146); }
std::unique_ptr<Technics> MakePen() { return std::make_unique<TestTechnics>(kTechnicsPenCut, 8192, 61503); }

// Registers a class for the life of the object.
class ScopedTechnicsClass {
public:
    // Registering hands back the creator that was there before, which is kept for the destructor.
    // The identifier is held as a view, so its text must outlive this object.
    ScopedTechnicsClass(std::string_view identifier, TechnicsCreator creator)
        : identifier_(identifier), previous_(RegisterTechnicsClass(identifier, creator)) {}
    // Puts back the earlier creator, null included, so nested registrations of one identifier
    // unwind correctly when they end in reverse order.
    ~ScopedTechnicsClass() { RegisterTechnicsClass(identifier_, previous_); }
    // A copy would restore the earlier creator a second time, possibly while the original
    // registration is still wanted.
    ScopedTechnicsClass(const ScopedTechnicsClass&) = delete;
    ScopedTechnicsClass& operator=(const ScopedTechnicsClass&) = delete;

private:
    std::string_view identifier_;
    TechnicsCreator previous_;
};

class TechnicsManagerTest : public TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        manager_.SetSettingsFile(Twin().string());
    }
    std::filesystem::path Twin() const { return DataFolder() / "WORK.ini"; }
    // The fallback text tells a key that was never written from one written empty, which is how
    // the tests show that a call left the twin alone.
    std::string TwinValue(std::int32_t layer, const char* key) const {
        return win::GetPrivateProfileString(LayerSectionOf(layer), key, "<missing>", Twin());
    }
    // The program settings of the configured types.
    static void Configure(const std::vector<const char*>& identifiers) {
        // The count goes in one section and each name in a numbered section of its own: two
        // identifiers give a count of 2 and the sections CreateTechnicsCode_0 and
        // CreateTechnicsCode_1.
        orvane::WriteProfileString("Technics", "CreateTechnicsCodeNumber", std::to_string(identifiers.size()));
        for (std::size_t i = 0; i < identifiers.size(); ++i)
            orvane::WriteProfileString("CreateTechnicsCode_" + std::to_string(i), "CreateTechnicsCodeName",
                                       identifiers[i]);
    }

    // Both registrations are declared before the manager, so they are made before it and undone
    // only after it is destroyed.
    ScopedTechnicsClass engrave_{kTechnicsLaserEngrave, MakeEngrave};
    ScopedTechnicsClass pen_{kTechnicsPenCut, MakePen};
    TechnicsManager manager_;
};

TEST_F(TechnicsManagerTest, TheSettingsCreateTheRegisteredTypesTheyNameInAnyCase) {
    // Init reads this value while the types are being created, so it has to be written before
    // CreateTechnics.
    orvane::WriteProfileString(kTechnicsLaserEngrave, "TestCoordSysOID", "3");
    // Five names give three types: TECHNICS_FOO and TECHNICS_ORVANE have no class registered here
    // and are passed over, while the repeated engrave name makes a second object.
    Configure({"TECHNICS_LASERENGRAVE", "technics_pencut", "TECHNICS_FOO", "TECHNICS_ORVANE", "TECHNICS_LASERENGRAVE"});
    // Raised beforehand so that the level of 0 read after creation shows that CreateTechnics
    // clears it.
    manager_.MarkModified(2);
    manager_.CreateTechnics();
    ASSERT_EQ(manager_.GetTechnics().size(), 3u);
    const auto& engrave = static_cast<const TestTechnics&>(*manager_.GetTechnics()[0]);
    const auto& pen = static_cast<const TestTechnics&>(*manager_.GetTechnics()[1]);
    EXPECT_EQ(engrave.code, "TECHNICS_LASERENGRAVE");
    EXPECT_EQ(engrave.initIndex, 0);
    EXPECT_EQ(engrave.caption, "Engrave");
    EXPECT_EQ(engrave.coordSystemId, 3);
    EXPECT_EQ(pen.initIndex, 1);
    EXPECT_EQ(pen.caption, "PenCut");
    EXPECT_EQ(manager_.GetTechnics()[2]->code, "TECHNICS_LASERENGRAVE");
    // Look-ups find the first of duplicates.
    EXPECT_EQ(manager_.FindTechnics("technics_laserengrave"), manager_.GetTechnics()[0].get());
    EXPECT_EQ(manager_.FindTechnics("TECHNICS_UNKOWN"), nullptr);
    EXPECT_EQ(manager_.GetModifiedLevel(), 0);

    TestTechnics::exits = 0;
    manager_.DeleteAll();
    // Exit runs once for each created object, the duplicate included.
    EXPECT_EQ(TestTechnics::exits, 3);
    EXPECT_TRUE(manager_.GetTechnics().empty());
}

TEST_F(TechnicsManagerTest, WithoutSettingsTheOneDefaultCutTypeIsAskedForAndNotYetBuilt) {
    manager_.CreateTechnics();
    EXPECT_TRUE(manager_.GetTechnics().empty());
    // The fallback given here is empty, so the name can only come from the settings file: asking
    // for the missing key has stored its default there.
    EXPECT_EQ(win::GetPrivateProfileString("CreateTechnicsCode_0", "CreateTechnicsCodeName", "", SettingsFile()),
              "TECHNICS_ORVANE");
}

TEST_F(TechnicsManagerTest, TheChangeLevelOnlyRisesUntilItIsCleared) {
    struct Case {
        std::vector<int> marks;
        int level;
    };
    // A higher mark raises the level, a lower one is ignored and 0 clears it. So 2, 1 stays at 2,
    // while 2, 0, 1 ends at 1 because the 1 is measured against the cleared level.
    const Case cases[] = {{{2, 1}, 2}, {{2, 1, 0}, 0}, {{1}, 1}, {{1, 2}, 2}, {{2, 0, 1}, 1}};
    for (const Case& c : cases) {
        TechnicsManager manager;
        for (const int level : c.marks) manager.MarkModified(level);
        EXPECT_EQ(manager.GetModifiedLevel(), c.level) << testing::PrintToString(c.marks);
    }
}

TEST_F(TechnicsManagerTest, ALayerWithoutATypeGetsTheDefaultForItsGeometry) {
    Configure({"TECHNICS_LASERENGRAVE"});
    manager_.CreateTechnics();
    // A general default and one for LINE are set, but none for POINT; the cases below depend on
    // that gap.
    orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", "TECHNICS_LASERENGRAVE");
    orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode_LINE", "TECHNICS_LASERENGRAVE");
    shell::WriteIniString(Twin(), LayerSectionOf(40), "TechnicsMode", "TECHNICS_PENCUT");
    shell::WriteIniString(Twin(), LayerSectionOf(50), "TechnicsMode", "technics_unkown");
    struct Case {
        std::int32_t layer;
        const char* geometry;
        int result;
        const char* mode;
    };
    // Layer 20 fails because the missing POINT key yields TECHNICS_UNKOWN, which names no type, so
    // nothing is written to the twin. Layer 30 has no geometry and takes the general default.
    // Layer 50 starts with the unknown name in lower case, which counts as having no type, and so
    // gets the LINE default.
    const Case cases[] = {
        {10, "LINE", 1, "TECHNICS_LASERENGRAVE"},
        // The geometry's own key overrides the general default, here with its own default.
        {20, "POINT", 0, "<missing>"},
        {30, nullptr, 1, "TECHNICS_LASERENGRAVE"},
        // A layer that has a type keeps it, configured or not.
        {40, "LINE", 1, "TECHNICS_PENCUT"},
        {50, "LINE", 1, "TECHNICS_LASERENGRAVE"},
    };
    for (const Case& c : cases) {
        // The item's colour serves as its layer number. The geometry is set before the name, which
        // makes the name the second entry when the attributes are checked after the loop.
        kestrix::AttribTable item;
        item.colour = c.layer;
        if (c.geometry) item.SetValue("layer", "geo_type", c.geometry);
        item.SetValue("LAYER", "NAME", "cut outline");
        EXPECT_EQ(manager_.EnsureLayerTechnics(item), c.result) << c.layer;
        EXPECT_EQ(TwinValue(c.layer, "TechnicsMode"), c.mode) << c.layer;
    }
    // The type was bound to the last layer item it set up, with its attributes upper-cased.
    const Technics& engrave = *manager_.GetTechnics()[0];
    // One object serves every layer of its type and is bound anew for each, so after the loop it
    // holds layer 50 and not 10 or 30.
    EXPECT_EQ(engrave.layer, 50);
    EXPECT_EQ(engrave.settingsFile, Twin().string());
    ASSERT_EQ(engrave.layerParams.GetCount(), 2);
    EXPECT_EQ(engrave.layerParams.entries[1].value, "CUT OUTLINE");
    // The test type writes this key only in WriteLayerSettings, so its presence shows that giving
    // a layer its default type also writes that type's settings.
    EXPECT_EQ(TwinValue(10, "TestPower"), "40.0");
    EXPECT_EQ(win::GetPrivateProfileString("Technics", "CreateTechnicsCodeDefaultMode_POINT", "", SettingsFile()),
              "TECHNICS_UNKOWN");
}

TEST_F(TechnicsManagerTest, LayerValuesComeFromTheTwinAndTheLayersType) {
    Configure({"TECHNICS_LASERENGRAVE"});
    manager_.CreateTechnics();
    shell::WriteIniString(Twin(), LayerSectionOf(10), "TechnicsMode", "Technics_LaserEngrave");
    shell::WriteIniString(Twin(), LayerSectionOf(10), "TechnicsNeedOutput", "0");
    // Starts with one stale string to show that the call discards old contents and sizes the
    // vector to ten before the type fills its slots.
    std::vector<std::string> values{"old"};
    EXPECT_TRUE(manager_.GetLayerSettings(10, values));
    // Slot 0 is the layer's TechnicsNeedOutput, slots 1 to 3 come from FormatValues, and the rest
    // stay empty.
    EXPECT_EQ(values, (std::vector<std::string>{"0", "Engrave", "12.50", "10", "", "", "", "", "", ""}));

    // A layer without a section has the cut type, which is not configured here.
    EXPECT_FALSE(manager_.GetLayerSettings(20, values));
    EXPECT_EQ(values, (std::vector<std::string>{"1", "", "", "", "", "", "", "", "", ""}));
    // Reading the values must not write a type into the twin; only EnsureLayerTechnics does that
    // in these tests.
    EXPECT_EQ(TwinValue(20, "TechnicsMode"), "<missing>");
}

TEST_F(TechnicsManagerTest, GenerationAndChecksGoToTheLayersTypeAndPassOverLayersWithoutOne) {
    Configure({"TECHNICS_LASERENGRAVE"});
    manager_.CreateTechnics();
    shell::WriteIniString(Twin(), LayerSectionOf(10), "TechnicsMode", "TECHNICS_LASERENGRAVE");
    shell::WriteIniString(Twin(), LayerSectionOf(20), "TechnicsMode", "TECHNICS_FOO");
    kestrix::GeoEntityList none;
    kestrix::GeoEntityList one;
    one.push_back(std::make_unique<kestrix::GeoVertexListEntity>());
    struct Case {
        std::int32_t layer;
        kestrix::GeoEntityList* items;
        bool result;
        std::size_t blocks;
    };
    // Layer 10 passes on its type's answer, so an empty list gives false. Layer 20 names a type
    // that does not exist and layer 30 names none: both count as success and add no blocks, even
    // with no items in the case of layer 30.
    const Case cases[] = {{10, &one, true, 1}, {10, &none, false, 1}, {20, &one, true, 0}, {30, &none, true, 0}};
    for (const Case& c : cases) {
        OutputRecordLists lists;
        EXPECT_EQ(manager_.GenerateLayer(c.layer, *c.items, lists), c.result) << c.layer;
        ASSERT_EQ(lists.size(), c.blocks) << c.layer;
        if (c.blocks) {
            EXPECT_EQ(lists[0]->header.GetParam("TECHPATH_LASER", "TECHPATH_LAYERCOLORKEY", ""), "10");
        }
        EXPECT_EQ(manager_.CheckLayer(c.layer, *c.items), c.result) << c.layer;
    }
    EXPECT_TRUE(Asked().empty());
}

// A machine with one two-axis system, as machine control would install it.
class OneTableMachine : public MachineCoordSystems, public CoordSystemView {
public:
    // The one object is both the collection and its only system, so look-ups by number and by
    // position give the object itself for 0 and null for anything else.
    const CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const CoordSystemView* GetMain() const override { return this; }
    const CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return kTwoAxisSystem; }
    double GetXPulseLength() const override { return 0.005; }
    double GetYPulseLength() const override { return 0.01; }
    double GetOverlapLength() const override { return 300.0; }
    TwoAxisFields GetTwoAxisFields() const override { return {}; }
};

TEST_F(TechnicsManagerTest, PlanningSeesTheCoordinateSystemsThatTheMachineInstalls) {
    // With no machine installed the look-ups answer null, so callers have to check before using a
    // system.
    EXPECT_EQ(manager_.CoordSystems().FindById(0), nullptr);
    EXPECT_EQ(manager_.CoordSystems().GetMain(), nullptr);
    const OneTableMachine machine;
    // The manager existed before this call and still sees the machine, so it looks the systems up
    // when asked. Only a pointer to a local object is handed over here, so it must be withdrawn
    // before the test ends.
    SetMachineCoordSystems(&machine);
    ASSERT_NE(manager_.CoordSystems().FindById(0), nullptr);
    EXPECT_EQ(manager_.CoordSystems().FindById(0)->GetType(), kTwoAxisSystem);
    EXPECT_EQ(manager_.CoordSystems().GetMain()->GetOverlapLength(), 300.0);
    EXPECT_EQ(manager_.CoordSystems().FindById(1), nullptr);
    SetMachineCoordSystems(nullptr);
    EXPECT_EQ(manager_.CoordSystems().GetAt(0), nullptr);
}

TEST(TechnicsFactory, OnlyTheFiveIdentifiersTakeAClass) {
    // Null is also the answer for a first registration that succeeds, so the attempt to create the
    // type on the next line is what shows that the identifier was refused.
    EXPECT_EQ(RegisterTechnicsClass("TECHNICS_FOO", MakeEngrave), nullptr);
    EXPECT_EQ(CreateTechnicsOfType("TECHNICS_FOO"), nullptr);
    // An accepted identifier without a registered class yields null too. This test does not use
    // the fixture, so nothing is registered for it beforehand.
    EXPECT_EQ(CreateTechnicsOfType("TECHNICS_LASERENGRAVE"), nullptr);
    {
        // The inner scope ends the registration before the last check, which shows that the
        // identifier is without a class again.
        const ScopedTechnicsClass engrave(kTechnicsLaserEngrave, MakeEngrave);
        const auto made = CreateTechnicsOfType("technics_LaserEngrave");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->typeFlag, 2);
        // Creation does not call Init, so the caption is still the one the base class starts with.
        EXPECT_EQ(made->caption, "未知");
    }
    EXPECT_EQ(CreateTechnicsOfType("TECHNICS_LASERENGRAVE"), nullptr);
}

}  // namespace
}  // namespace technics
