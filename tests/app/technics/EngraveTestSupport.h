/*
 * Puts a machine double behind technics::SetMachineCoordSystems for the length of each case, so
 * that process types under test find their coordinate systems there. Generate binds the process
 * type it is given to layer 10 of the twin and collects the blocks in lists_, where the case reads
 * them. The double is a member of the fixture, so TearDown has to withdraw the installed pointer
 * before the fixture is destroyed.
 */
#pragma once
// What the engrave tests share: a machine whose coordinate systems are doubles (a two-axis system
// 1 and a one-axis system 2), a settings twin for the layer, outline items and the run of a
// process type's generation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/records/OutputRecordList.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/Polyline2d.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace engrave_test {

inline constexpr std::int16_t kTwoAxisId = 1;
inline constexpr std::int16_t kOneAxisId = 2;
inline constexpr std::int32_t kLayer = 10;

class SystemDouble : public technics::CoordSystemView {
public:
    SystemDouble(std::int32_t id, std::int32_t type) : id_(id), type_(type) {}
    std::int32_t GetId() const override { return id_; }
    std::int32_t GetType() const override { return type_; }
    // A pulse length of 0.001 makes 1000 pulses to a unit of length.
    double GetXPulseLength() const override { return 0.001; }
    double GetYPulseLength() const override { return 0.001; }
    double GetOverlapLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override { return fields; }

    // No table unless a test gives one.
    technics::TwoAxisFields fields{};

private:
    std::int32_t id_;
    std::int32_t type_;
};

class MachineDouble : public technics::MachineCoordSystems {
public:
    const technics::CoordSystemView* FindById(std::int32_t id) const override {
        for (const SystemDouble* system : {&twoAxis_, &oneAxis_}) {
            if (system->GetId() == id) return system;
        }
        // An id other than 1 or 2 finds nothing, which lets a test reach the path of an unknown
        // system.
        return nullptr;
    }
    const technics::CoordSystemView* GetMain() const override { return &twoAxis_; }
    const technics::CoordSystemView* GetAt(std::int32_t index) const override {
        // The index is a position and not an id: 0 gives the system with id 1, 1 the one with id
        // 2, and others null.
        return index == 0 ? &twoAxis_ : index == 1 ? &oneAxis_ : nullptr;
    }
    // Gives write access, so that a test can fill the fields before it generates.
    SystemDouble& TwoAxis() { return twoAxis_; }

private:
    SystemDouble twoAxis_{kTwoAxisId, technics::kTwoAxisSystem};
    SystemDouble oneAxis_{kOneAxisId, technics::kOneAxisSystem};
};

inline std::unique_ptr<kestrix::GeoEntity> Outline(kestrix::PointArray points) {
    return std::make_unique<kestrix::GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::move(points)));
}

// The first corner is repeated to close the outline, hence five points; with x0 < x1 and y0 < y1
// they run counter-clockwise.
inline kestrix::PointArray Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

class EngraveTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        technics::SetMachineCoordSystems(&machine_);
    }
    void TearDown() override {
        technics::SetMachineCoordSystems(nullptr);
        TechnicsTest::TearDown();
    }

    std::string Twin() const { return (DataFolder() / "WORK.ini").string(); }

    // Binds the process type to the layer, on coordinate system 1, and generates.
    int Generate(technics::Technics& technics, kestrix::GeoEntityList& items) {
        technics.BindLayer(Twin(), kLayer);
        // Blocks of an earlier run would otherwise stay in front of the new ones.
        lists_.clear();
        return technics.GeneratePath(items, lists_);
    }

    MachineDouble machine_;
    technics::OutputRecordLists lists_;
};

}  // namespace engrave_test
