#pragma once
// A machine whose first coordinate system is the two-axis table, on a recording card that also
// logs the vector profile, the second line move and the scan line. Axis id 0 (X) is the card's
// axis 2, id 1 (Y) its axis 3; output id n is the card's output n. The clock runs 1000 times
// faster, so the relay's second passes at once.
#include <memory>
#include <string>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "platform/win/Clock.h"
#include "tests/app/machine/MachineTestSupport.h"

namespace machine_test {

class TwoAxisRecordingCard : public RecordingCard {
public:
    static constexpr const char* kTypeName = "TwoAxisRecordingCard";
    static void Register() {
        machine::RegisterCardCreator(kTypeName, [](std::string_view typeName) -> std::unique_ptr<machine::MotionCard> {
            auto card = std::make_unique<TwoAxisRecordingCard>(std::string(typeName));
            Made().push_back(card.get());
            return card;
        });
    }
    using RecordingCard::RecordingCard;

    int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) override {
        return Log("SetVectorProfile", {startSpeed, maxSpeed, acceleration});
    }
    int SetVertexSpeed(std::int32_t speed) override { return Log("SetVertexSpeed", {speed}); }
    int MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override {
        return Log("MoveLine2Alt", {axisA, positionA, axisB, positionB});
    }
    int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) override {
        std::vector<long long> values{axis, endPosition};
        for (const auto& pair : pairs) values.push_back(static_cast<long long>(pair.x));
        return Log("WriteScanLine", values);
    }

private:
    int Log(const std::string& name, const std::vector<long long>& values) {
        std::string text = name + "(";
        for (std::size_t n = 0; n < values.size(); ++n) text += (n ? "," : "") + std::to_string(values[n]);
        log.push_back(text + ")");
        return 1;
    }
};

class TwoAxisTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        TwoAxisRecordingCard::Register();
        machine::RegisterCoordSystemCreator(machine::TwoAxisCoordSystem::kTypeName, machine::TwoAxisCoordSystem::Make);
        win::SetClockRate(1000);
        WriteRecordingMachine(2, 1, 6);
        Set("MotionCard_0", "MotionCard_Name", TwoAxisRecordingCard::kTypeName);
        Set("TWOAXIS_0", "NeedRevise", "0");
    }
    void TearDown() override {
        win::SetClockRate(1);
        MachineTest::TearDown();
    }
    machine::TwoAxisCoordSystem& Table() {
        return dynamic_cast<machine::TwoAxisCoordSystem&>(*machine_.CoordSystems().At(0));
    }
    // Creates the machine, opens its card and starts its systems; the log starts empty.
    void Start() {
        machine_.Create();
        machine_.Hardware().InitAll();
        machine_.CoordSystems().StartAll();
        Card().log.clear();
    }

    machine::Machine machine_;
};

}  // namespace machine_test
