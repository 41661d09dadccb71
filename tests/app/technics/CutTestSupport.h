#pragma once
// What the planning tests share: doubles of the machine's coordinate systems, of the machine
// side's corrections and of the data side's placement, installed for each case, and a process
// type bound to layer 10 of a settings twin in the case's data folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/hooks/MachineSideHooks.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/Profile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/PlanningRecords.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace cut_test {

class FakeCoordSystem : public technics::CoordSystemView {
public:
    FakeCoordSystem(std::int32_t id, std::int32_t type) : id_(id), type_(type) {}
    std::int32_t GetId() const override { return id_; }
    std::int32_t GetType() const override { return type_; }
    double GetXPulseLength() const override { return xPulse; }
    double GetYPulseLength() const override { return yPulse; }
    double GetOverlapLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override { return fields; }
    double GetSpaceSpeed() const override { return fields.spaceSpeed; }

    // 256 pulses a millimetre: every conversion of the cases is exact.
    double xPulse = 1.0 / 256.0;
    double yPulse = 1.0 / 256.0;
    technics::TwoAxisFields fields = DefaultFields();

private:
    static technics::TwoAxisFields DefaultFields() {
        technics::TwoAxisFields f;
        f.spaceSpeed = 300.0;
        f.workAcc2 = 1200.0;
        f.startSpeed = 10.0;
        return f;
    }
    std::int32_t id_;
    std::int32_t type_;
};

class FakeCoordSystems : public technics::MachineCoordSystems {
public:
    const technics::CoordSystemView* FindById(std::int32_t id) const override {
        for (const auto& system : systems)
            if (system->GetId() == id) return system.get();
        return nullptr;
    }
    const technics::CoordSystemView* GetMain() const override { return systems.empty() ? nullptr : systems[0].get(); }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override {
        return index >= 0 && index < static_cast<std::int32_t>(systems.size()) ? systems[index].get() : nullptr;
    }
    FakeCoordSystem& Add(std::int32_t id, std::int32_t type) {
        systems.push_back(std::make_unique<FakeCoordSystem>(id, type));
        return *systems.back();
    }

    std::vector<std::unique_ptr<FakeCoordSystem>> systems;
};

class FakeHooks : public technics::MachineSideHooks {
public:
    double OffsetLaserPower() const override { return offset; }
    double OffsetWorkSpeedPer() const override { return factor; }
    void ResetCorrections() override {}
    void ReloadWorkSettings() override {}

    double offset = 0.0;
    double factor = 1.0;
};

class FakePlacement : public technics::WorkPlacementSource {
public:
    technics::WorkPlacement GetWorkPlacement() const override { return placement; }
    technics::WorkPlacement placement;
};

// A process type of class Technics bound to layer 10 of a settings twin in the case's data
// folder, with the doubles installed.
template <class Technics>
class PlanningTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        systems_.Add(0, technics::kTwoAxisSystem);
        technics::SetMachineCoordSystems(&systems_);
        technics::SetMachineSideHooks(&hooks_);
        technics::SetWorkPlacementSource(&placement_);
        technics_.Init(0);
        technics_.BindLayer(Twin().string(), kLayer);
    }
    void TearDown() override {
        technics::SetWorkPlacementSource(nullptr);
        technics::SetMachineSideHooks(nullptr);
        technics::SetMachineCoordSystems(nullptr);
        TechnicsTest::TearDown();
    }
    std::filesystem::path Twin() const { return DataFolder() / "WORK.ini"; }

    // Keys of the process type's program settings and of its layer's section.
    void SetProgram(const char* key, const char* value) const {
        orvane::WriteProfileString(technics_.code, key, value);
    }
    void SetLayer(const char* key, const char* value) const {
        shell::WriteIniString(Twin(), technics::LayerSectionOf(kLayer), key, value);
    }
    std::string Program(const char* key) const {
        return win::GetPrivateProfileString(technics_.code, key, "<missing>", SettingsFile());
    }
    std::string Layer(const char* key) const {
        return win::GetPrivateProfileString(technics::LayerSectionOf(kLayer), key, "<missing>", Twin());
    }
    // The layer of items_ into lists_, emptied first.
    int Generate() {
        technics::FreeOutputRecordLists(lists_);
        return technics_.GeneratePath(items_, lists_);
    }
    // A word per record (planning_test::Word) after the first `skip` records of the one block.
    std::vector<std::string> Records(std::size_t skip) const {
        if (lists_.size() != 1) return {"no block"};
        std::vector<std::string> words;
        const auto& records = lists_[0]->records;
        for (std::size_t i = skip; i < records.size(); ++i) words.push_back(planning_test::Word(*records[i]));
        return words;
    }

    // Each item of OddCoordinateItems put into the layer that `layer` fills is refused, with
    // `message` counting one contour, and every number of the block is finite. With sameRecords
    // the rest of the layer comes out as it does without the item; the ordering still weighs an
    // item with finite points, so where a contour's start decides its records they may differ.
    void ExpectOddItemsRefused(const std::function<void()>& layer, const std::string& message, bool sameRecords);

    static constexpr std::int32_t kLayer = 10;
    FakeCoordSystems systems_;
    FakeHooks hooks_;
    FakePlacement placement_;
    Technics technics_;
    kestrix::GeoEntityList items_;
    technics::OutputRecordLists lists_;
};

using CutTest = PlanningTest<technics::OrvaneTechnics>;

// An item holding the polyline through the points, machined from start.
inline std::unique_ptr<kestrix::GeoEntity> Contour(kestrix::PointArray points, ge::Point2d start = {0.0, 0.0}) {
    auto item = std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
    item->importPointX = start.x;
    item->importPointY = start.y;
    return item;
}

// n + 1 points of the circle (the first repeated), counter-clockwise from angle 0 or clockwise.
inline kestrix::PointArray Circle(double cx, double cy, double r, int n, bool clockwise) {
    kestrix::PointArray points;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * M_PI * (i % n) / n * (clockwise ? -1.0 : 1.0);
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

inline kestrix::PointArray Square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// Contours that no drawing holds but a transformed one can: points that are not numbers, and
// coordinates whose distances, spans or areas overflow.
struct OddContour {
    const char* what;
    kestrix::PointArray points;
};
inline std::vector<OddContour> OddCoordinateItems() {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    return {
        {"both ends NaN", {{nan, nan}, {41, 0}, {45, 5}, {nan, nan}}},
        {"every point NaN", {{nan, nan}, {nan, nan}, {nan, nan}}},
        {"a point at infinity", {{40, 0}, {inf, 0}, {45, 5}, {40, 0}}},
        {"span and area overflow", {{40, 0}, {1e308, 0}, {-1e308, 5}, {40, 0}}},
        {"area overflows, span does not", {{0, 0}, {1e308, 0}, {1e308, 1e308}, {0, 1e308}, {0, 0}}},
        {"every corner out of reach", {{1e308, 1e308}, {-1e308, 1e308}, {-1e308, -1e308}, {1e308, 1e308}}},
        {"finite, but its distance overflows", {{1e200, 0}, {2e200, 0}, {2e200, 1e200}, {1e200, 0}}},
        {"finite, beyond any drawing", {{40, 0}, {1e100, 0}, {1e100, 5}, {40, 0}}},
    };
}

// The first number of the blocks' records that is not finite, as text; empty when there is none.
inline std::string FirstNonFinite(const technics::OutputRecordLists& lists) {
    using namespace technics;
    const auto odd = [](double v, const char* what) { return std::isfinite(v) ? std::string() : what; };
    for (const auto& list : lists) {
        for (const auto& record : list->records) {
            std::string found;
            if (const auto* r = dynamic_cast<const OutputValueRecord*>(record.get())) found = odd(r->value, "delay");
            if (const auto* r = dynamic_cast<const OutputPointRecord*>(record.get()))
                found = odd(r->x, "point x") + odd(r->y, "point y");
            if (const auto* r = dynamic_cast<const OutputPolylineRecord*>(record.get()); r && r->polyline) {
                for (const ge::Point2d& p : r->polyline->points()) found += odd(p.x, "path x") + odd(p.y, "path y");
            }
            if (!found.empty()) return found;
        }
    }
    return {};
}

template <class Technics>
void PlanningTest<Technics>::ExpectOddItemsRefused(const std::function<void()>& layer, const std::string& message,
                                                   bool sameRecords) {
    items_.clear();
    layer();
    ASSERT_EQ(Generate(), 1);
    const std::vector<std::string> expected = Records(0);
    for (const OddContour& odd : OddCoordinateItems()) {
        items_.clear();
        layer();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(items_.size() / 2), Contour(odd.points));
        const std::size_t asked = Asked().size();
        EXPECT_EQ(Generate(), 0) << odd.what;
        if (sameRecords) {
            EXPECT_EQ(Records(0), expected) << odd.what;
        }
        EXPECT_FALSE(lists_.empty()) << odd.what;
        EXPECT_EQ(FirstNonFinite(lists_), "") << odd.what;
        ASSERT_EQ(Asked().size(), asked + 1) << odd.what;
        EXPECT_EQ(Messages().back(), message) << odd.what;
    }
}

}  // namespace cut_test
