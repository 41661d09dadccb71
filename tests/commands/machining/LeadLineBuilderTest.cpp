// The lead-line path builder on hand-worked fixtures: the counter-clockwise square (0, 0)-(10, 10),
// started at (5, 0), cut along its own direction with the leads on the left (start direction 1).
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/LeadLineBuilder.h"
#include "platform/com/ErrorInfo.h"
#include "tests/commands/machining/MachiningFixture.h"
#include "tests/support/Oracle.h"

namespace kestrix_test {
namespace {

// Numerically this is 8 / pi, so a quarter circle of this radius is 4 long.
constexpr double kR = 2.5464790894703255;  // an arc size of 2 as a radius
constexpr double kTol = 1e-9;

using Attributes = std::map<std::string, std::string>;

// A name as the reader compares it: blanks around it dropped, letters in lower case.
std::string NameKey(std::string name) {
    // For a name of blanks only, the first search finds nothing and the whole string is erased;
    // the second then returns npos, and npos + 1 wraps to 0, which is harmless on an empty string.
    // Only spaces are dropped, not tabs.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Writes to the library settings that the builder reads, so a value set by one test can reach
// later code. SetUp puts back the four keys that shape a built path.
void SetSetting(const char* section, const char* key, const char* value) {
    kestrix::LibrarySettings().WriteProfileString(section, key, value);
}

// Tests normally go through Built, which makes the square with its attributes, runs the builder
// and returns the path. Those that expect a refusal call Square and Build separately, so they can
// put a path on the entity first and look at it afterwards.
class LeadBuilder : public MachiningTest {
protected:
    void SetUp() override {
        MachiningTest::SetUp();
        // The connect line is switched off for each test. Left on, it would put an extra point
        // between arc and contour and shorten the arcs, and the worked coordinates would no longer
        // hold.
        SetSetting("AddInOutLead", "UseLineConnect", "0");
        SetSetting("AddInOutLead", "LineConnectLength", "0.0");
        SetSetting("AddInOutLead", "LineConnectAngle", "0.0");
        SetSetting("TECHNICS_ORVANE", "OrvaneDisperseLength", "0.05");
    }

    // The square with the fixture's lead attributes, `changes` replacing the defaults they name.
    static com::ComPtr<kestrix::UxDbMachineEngrave> Square(const Attributes& changes, bool along = true) {
        // The qualified name is required, since this function hides the base fixture's Square. The
        // entity starts with an empty engraving path.
        auto entity = EngraveOn(MachiningTest::Square(0, 0, 10), {});
        entity->put_OutPrintDir(along ? VARIANT_TRUE : VARIANT_FALSE);
        // By default both leads are arcs of size 2 meeting the contour at (5, 0), with no overlap
        // and no kerf gap. The keys, "Lead_fOutArcRaius" among them, must keep the spelling that
        // the reader looks up.
        Attributes attributes{{"Lead_Valid", "1"},           {"Lead_nStartDir", "1"},    {"Lead_nStartPoint_X", "5"},
                              {"Lead_nStartPoint_Y", "0"},   {"Lead_nInType", "0"},      {"Lead_fInArcRadius", "2"},
                              {"Lead_nOutType", "0"},        {"Lead_fOutArcRaius", "2"}, {"Lead_fOverLapLength", "0"},
                              {"Lead_fKnifeGapOffset", "0"}, {"Lead_nOffsetType", "0"}};
        for (const auto& [key, value] : changes) {
            // A plain map assignment would keep both "Lead_nInType" and " lead_nintype ", two
            // entries that the reader takes for the same name. Erasing by normalised name first
            // leaves only the test's own entry.
            std::erase_if(attributes,
                          [&name = key](const auto& entry) { return NameKey(entry.first) == NameKey(name); });
            attributes[key] = value;
        }
        SetAttributes(entity.Get(), attributes);
        return entity;
    }

    // The values go straight into the list the entity hands out; nothing is written back to the
    // entity afterwards.
    static void SetAttributes(kestrix::UxDbMachineEngrave* entity, const Attributes& attributes) {
        com::ComPtr<IExternAttrib> list;
        entity->get_UxAttribute(list.Put());
        for (const auto& [key, value] : attributes)
            list->SetAttrib(com::Bstr::FromUtf8(key).Get(), com::Bstr::FromUtf8(value).Get());
    }

    static int32_t Build(kestrix::UxDbMachineEngrave* entity) {
        kestrix::LeadLineBuilder builder;
        builder.entity = com::ComPtr<IUxDbEntity>(static_cast<IUxDbEntity*>(entity));
        // A failed build names this id in its error text, which the kerf failure test looks for.
        builder.entityId = 7;
        return builder.Apply();
    }

    // Meant for builds that must succeed. It reports any other result but still returns the path,
    // so a caller may get an empty one and should check the size before indexing.
    static Points Built(const Attributes& changes, bool along = true) {
        const auto entity = Square(changes, along);
        EXPECT_EQ(Build(entity.Get()), 1);
        return PathPoints(entity.Get());
    }
};

// The index of the first point of `run` inside the path, run compared within kTol.
size_t Find(const Points& path, const Points& run) {
    // Adding the run's length on the left avoids an unsigned underflow when the run is longer than
    // the path. Without a match the result is path.size(), so callers must compare against that
    // before using the index.
    for (size_t i = 0; i + run.size() <= path.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < run.size() && same; ++k)
            same = std::hypot(path[i + k].x - run[k].x, path[i + k].y - run[k].y) < kTol;
        if (same) return i;
    }
    return path.size();
}

void ExpectOnCircle(const Points& points, XY centre, double radius, const std::string& what) {
    for (const XY& p : points) EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, kTol) << what;
}

// Shoelace formula without a wrap-around term: the ring has to repeat its first point at the end,
// or the closing edge is left out. The absolute value makes the direction irrelevant.
double Area(const Points& ring) {
    double area = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) area += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::fabs(area) / 2;
}

TEST_F(LeadBuilder, ArcLeadsSitOnTheirCirclesAroundTheContour) {
    struct ArcCase {
        const char* name;
        Attributes changes;
        bool along;
        Points contour;
        XY start, end, endCentre;
    };
    // In the first case travel at (5, 0) is along +x, so left is up and the circle's centre is (5,
    // kR). The lead-in comes a quarter turn from (5 - kR, kR), and the lead-out leaves to (5 + kR,
    // kR). Against the contour the two ends swap. An overlap of 3 carries the cut on to (8, 0),
    // one of -3 stops it at (2, 0), and the lead-out circle moves with that point while the
    // lead-in stays.
    const ArcCase cases[] = {
        {"along", {}, true, {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, {5 - kR, kR}, {5 + kR, kR}, {5, kR}},
        {"against",
         {},
         false,
         {{5, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}},
         {5 + kR, kR},
         {5 - kR, kR},
         {5, kR}},
        {"overlap 3",
         {{"Lead_fOverLapLength", "3"}},
         true,
         {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}, {8, 0}},
         {5 - kR, kR},
         {8 + kR, kR},
         {8, kR}},
        {"overlap -3",
         {{"Lead_fOverLapLength", "-3"}},
         true,
         {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 0}},
         {5 - kR, kR},
         {2 + kR, kR},
         {2, kR}},
        {"overlap 3 from the corner",
         {{"Lead_fOverLapLength", "3"}, {"Lead_nStartPoint_X", "0"}},
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 0}},
         {-kR, kR},
         {3 + kR, kR},
         {3, kR}},
    };
    for (const ArcCase& c : cases) {
        const Points path = Built(c.changes, c.along);
        // The path must have more points than the contour, or there would be no leads to check and
        // the circle tests below would pass on empty ranges.
        ASSERT_GT(path.size(), c.contour.size()) << c.name;
        const size_t at = Find(path, c.contour);
        ASSERT_LT(at, path.size()) << c.name << ": the contour part";
        ExpectNear(path.front(), c.start, c.name);
        ExpectNear(path.back(), c.end, c.name);
        // The points before the contour are the lead-in and those after it the lead-out. The
        // overlap moves only the second centre, so the lead-in's is taken from the contour's first
        // point.
        ExpectOnCircle(Points(path.begin(), path.begin() + static_cast<long>(at)), {c.contour[0].x, kR}, kR, c.name);
        ExpectOnCircle(Points(path.begin() + static_cast<long>(at + c.contour.size()), path.end()), c.endCentre, kR,
                       c.name);
    }
}

TEST_F(LeadBuilder, LineLeadInsTurnByTheirAngleToTheLeadSide) {
    // The lead is 5 long and ends at (5, 0). At angle 0 it prolongs the travel direction
    // backwards, so it starts at (0, 0); at 90 it is turned fully to the left side and starts at
    // (5, 5). As path[1] is already the contour's start, the lead is a single segment.
    for (const auto& [angle, start] : {std::pair<const char*, XY>{"0", {0, 0}}, {"90", {5, 5}}}) {
        const Points path = Built({{"Lead_nInType", "1"}, {"Lead_fInLength", "5"}, {"Lead_fInAngle", angle}});
        ExpectNear(path.front(), start, angle);
        ExpectNear(path[1], {5, 0}, angle);
    }
}

TEST_F(LeadBuilder, AConnectLineShortensEachArcByItsAngle) {
    SetSetting("AddInOutLead", "UseLineConnect", "5");
    SetSetting("AddInOutLead", "LineConnectLength", "1");
    SetSetting("AddInOutLead", "LineConnectAngle", "30");
    const Points path = Built({{"Lead_fOutAngle", "30"}});
    // Lead-in: 31 arc points, the connect point K, then the start (5, 0).
    ASSERT_GT(path.size(), 33u);
    // Indexes 0 to 30 are the arc, so K is at 31. Length 1 and angle 30 put it at (5 - cos 30, sin
    // 30), about (4.134, 0.5).
    const XY k = path[31];
    ExpectNear(path[32], {5, 0}, "start");
    EXPECT_NEAR(std::hypot(k.x - 5, k.y), 1, kTol);
    // K lies on the backward extension turned 30 degrees towards the leads (left of +x: up).
    EXPECT_NEAR(std::atan2(k.y, k.x - 5) * 180 / std::numbers::pi, 180 - 30, 1e-7);
    // The arc is tangent to K→start at K: its centre lies R from K, square to that direction.
    const double span = [&] {
        // A chord measures 2R * sin(span / 2), and this solves for the span. The arc is expected
        // to turn 90 - 30 = 60 degrees, the connect line having used up the rest, and then the
        // chord is as long as the radius. The formula holds for arcs up to half a circle.
        const XY a = path[0], b = path[30];
        const double chord = std::hypot(a.x - b.x, a.y - b.y);
        return 2 * std::asin(chord / (2 * kR)) * 180 / std::numbers::pi;
    }();
    EXPECT_NEAR(span, 60, 1e-7);
    // Lead-out: the end, K', then 31 arc points.
    const size_t n = path.size();
    // Counted from the back: the last 31 points are the arc, K' comes before them, and before that
    // the contour's end, which is (5, 0) because the overlap is 0.
    const XY kOut = path[n - 32];
    ExpectNear(path[n - 33], {5, 0}, "end of the contour");
    EXPECT_NEAR(std::hypot(kOut.x - 5, kOut.y), 1, kTol);
    const XY a = path[n - 31], b = path[n - 1];
    EXPECT_NEAR(2 * std::asin(std::hypot(a.x - b.x, a.y - b.y) / (2 * kR)) * 180 / std::numbers::pi, 60, 1e-7);
}

// Without leads (sizes 0) the path is the compensated contour.
Attributes KerfOnly(const char* gap, const char* cornerType, const char* startDir) {
    // Both sizes have to be set to 0, since Square otherwise fills in its default of 2 and the
    // area would include the leads.
    return {{"Lead_fInArcRadius", "0"},
            {"Lead_fOutArcRaius", "0"},
            {"Lead_fKnifeGapOffset", gap},
            {"Lead_nOffsetType", cornerType},
            {"Lead_nStartDir", startDir}};
}

TEST_F(LeadBuilder, TheKerfOffsetGoesToTheLeadSideAndMatchesABuffer) {
    // A gap of 0.2 on the left, the inside, takes 0.2 from each side: 9.6 * 9.6 = 92.16. A gap of
    // 0.005 would give 99.8001 if it were applied; the expected 100 shows that so small a gap is
    // ignored. Direction -1 goes outwards: 10.4 * 10.4 = 108.16.
    EXPECT_NEAR(Area(Built(KerfOnly("0.2", "0", "1"))), 92.16, 1e-9);
    EXPECT_NEAR(Area(Built(KerfOnly("0.005", "0", "1"))), 100, 1e-9);
    const Points mitre = Built(KerfOnly("0.2", "0", "-1"));
    const Points round = Built(KerfOnly("0.2", "1", "-1"));
    EXPECT_NEAR(Area(mitre), 108.16, 1e-9);
    testing_support::Oracle oracle;
    // A point count of 5 and then the x y pairs, with the first corner repeated to close the ring.
    const std::string square = "5 0 0 10 0 10 10 0 10 0 0";
    oracle.Add("buffer", "mitre", "0.2 mitre " + square + " " + testing_support::Points(mitre));
    oracle.Add("buffer", "round", "0.2 round " + square + " " + testing_support::Points(round));
    const auto answers = oracle.Run();
    // This must stop the test, because at() below throws for an answer that is not there.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NEAR(Area(mitre), answers.at("mitre")[0], 1e-6);
    // Round corners are built from short chords, so their area is only close to the exact one,
    // about 108.126. The margin of 0.01 is still tight enough to tell them from mitred corners at
    // 108.16.
    EXPECT_NEAR(Area(round), answers.at("round")[0], 0.01);
    EXPECT_LT(answers.at("round")[1], 0.05);
}

TEST_F(LeadBuilder, AFailedKerfOffsetKeepsThePreviousPath) {
    // An inward gap of 6 exceeds half the square's width of 5, so no contour is left to build
    // from.
    const auto entity = Square(KerfOnly("6", "0", "1"));
    // A recognisable path is put on the entity first, so the last check can tell an untouched path
    // from one that was cleared or half replaced.
    PathSet(entity.Get())->Add(Polyline({{1, 1}, {2, 2}}).Get());
    EXPECT_EQ(Build(entity.Get()), 0);
    EXPECT_NE(com::TakeErrorDescription().find("7"), std::string::npos);
    EXPECT_EQ(PathPoints(entity.Get()), (Points{{1, 1}, {2, 2}}));
}

TEST_F(LeadBuilder, AttributesReadByTheirRulesAndBadValuesAreRefused) {
    struct AttributeCase {
        const char* name;
        Attributes changes;
        int32_t built;
        // Tells the two kinds of refusal apart: leads that are switched off return 0 silently,
        // while a bad value returns 0 and also leaves an error description.
        bool errorInfo;
    };
    // "nan" and "1e300" are texts that the standard number parsers accept, so refusing them takes
    // a check on the value itself. 1000.5 lies just past the limit.
    const AttributeCase cases[] = {
        {"lower case name with blanks", {{" lead_nintype ", "1"}, {"Lead_fInLength", "5"}}, 1, false},
        {"Lead_Valid 0", {{"Lead_Valid", "0"}}, 0, false},
        {"not a number", {{"Lead_fInArcRadius", "nan"}}, 0, true},
        {"far too large", {{"Lead_fOutArcRaius", "1e300"}}, 0, true},
        {"beyond 1000 mm", {{"Lead_fOverLapLength", "1000.5"}}, 0, true},
    };
    for (const AttributeCase& c : cases) {
        const auto entity = Square(c.changes);
        PathSet(entity.Get())->Add(Polyline({{1, 1}, {2, 2}}).Get());
        // Taken and discarded, so that a description left by the case before cannot be counted for
        // this one.
        com::TakeErrorDescription();
        EXPECT_EQ(Build(entity.Get()), c.built) << c.name;
        EXPECT_EQ(!com::TakeErrorDescription().empty(), c.errorInfo) << c.name;
        if (c.built == 0) {
            EXPECT_EQ(PathPoints(entity.Get()), (Points{{1, 1}, {2, 2}})) << c.name;
        }
    }
    // The line lead-in took effect through the lower-case name.
    ExpectNear(Built({{" lead_nintype ", "1"}, {"Lead_fInLength", "5"}, {"Lead_fInAngle", "0"}}).front(), {0, 0},
               "line lead-in");

    kestrix::LeadValues values;
    const auto list = Make<IExternAttrib>(CLSID_ExternAttrib);
    // The list has this one entry. 2.9 becomes 2, so fractions are cut off and not rounded, and
    // `valid` stays 0, which means that leads are off unless the list turns them on.
    list->SetAttrib(com::Bstr(u"Lead_nOffsetType"), com::Bstr(u"2.9"));
    kestrix::ReadLeadAttributes(list.Get(), values);
    EXPECT_EQ(values.offsetType, 2);
    EXPECT_EQ(values.valid, 0);
}

TEST_F(LeadBuilder, AnEmptyListOrNoTechnicsLeaveTheEntityAlone) {
    // No lead attributes are set on this entity, so the builder has nothing to do and must leave
    // the given path in place.
    const auto entity = EngraveOn(MachiningTest::Square(0, 0, 10), {{1, 1}, {2, 2}});
    EXPECT_EQ(Build(entity.Get()), 0);
    EXPECT_EQ(PathPoints(entity.Get()), (Points{{1, 1}, {2, 2}}));
    kestrix::LeadLineBuilder builder;
    builder.entity = Make<IUxDbEntity>(CLSID_UxDbGroup);
    EXPECT_EQ(builder.Apply(), 0);
    // An entity without technics properties is refused by name.
    builder.entity = com::ComPtr<IUxDbEntity>(static_cast<IUxDbEntity*>(GCode().Get()));
    // A new id, so the text found below must come from this entity, and the description is emptied
    // first for the same reason.
    builder.entityId = 12;
    com::TakeErrorDescription();
    EXPECT_EQ(builder.Apply(), 0);
    EXPECT_NE(com::TakeErrorDescription().find("12"), std::string::npos);
}

TEST_F(LeadBuilder, TheSettingsGainEveryKeyAndTheCalculatorClampsItsLengths) {
    // 12 is above the calculator's upper limit and has to load as 10. The lead-out length is not
    // set here, so its 2.5 is a default.
    SetSetting("AutoCalLeadInAndOutTrack", "InLeadLineLength", "12");
    // The calculator's parameters leave the main program's discretisation setting alone.
    SetSetting("TECHNICS_ORVANE", "OrvaneDisperseLength", "");
    kestrix::AutoLeadParameters parameters;
    parameters.Load();
    EXPECT_EQ(parameters.inLeadLineLength, 10.0);
    EXPECT_EQ(parameters.outLeadLineLength, 2.5);
    // Save writes the clamped 10, replacing the 12 in the settings, and adds the keys that were
    // not there.
    parameters.Save();
    const auto& settings = kestrix::LibrarySettings();
    EXPECT_EQ(std::stod(settings.ReadProfileString("AutoCalLeadInAndOutTrack", "InLeadLineLength", "")), 10.0);
    // "none" would come back for a missing key, so finding a number proves that Save wrote it.
    EXPECT_EQ(settings.ReadProfileString("AutoCalLeadInAndOutTrack", "AutoCheckTimes", "none"), "2");
    // Only the first two characters are compared, which leaves open how the decimals are printed.
    EXPECT_EQ(settings.ReadProfileString("AutoCalLeadInAndOutTrack", "MinInflectionAngle", "none").substr(0, 2), "45");
    // The entry was blanked above, so the 0.05 expected here is not the text that SetUp wrote: a
    // blank setting still yields a usable length.
    const auto built = kestrix::ReadBuilderSettings();
    EXPECT_EQ(built.disperse.disperseLength, 0.05);
    EXPECT_FALSE(built.connect.use);
    // The settings are read afresh on each call, so the change shows at once. The value 5 is
    // enough to switch the connect line on.
    SetSetting("AddInOutLead", "UseLineConnect", "5");
    EXPECT_TRUE(kestrix::ReadBuilderSettings().connect.use);
}

}  // namespace
}  // namespace kestrix_test
