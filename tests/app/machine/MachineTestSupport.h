#pragma once
// The setting of the machine-control tests: the technics tests' data folder, texts and recorded
// message boxes, with the recording card registered, and a writer for settings keys.
#include <string>
#include <string_view>

#include "app/shell/program/ProgramSettings.h"
#include "tests/app/machine/RecordingCard.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine_test {

class MachineTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        RecordingCard::Register();
    }

    static void Set(std::string_view section, std::string_view key, std::string_view value) {
        orvane::WriteProfileString(section, key, value);
    }
    // One recording card with the given axes (object id n is the card's axis n + 2), inputs and
    // outputs (object id n is the card's number n).
    static void WriteRecordingMachine(int axes, int inputs, int outputs) {
        Set("MachineControl", "MachineMotionCardNumber", "1");
        Set("MotionCard_0", "MotionCard_Name", RecordingCard::kTypeName);
        Set("MachineControl", "MachineAXISNumber", std::to_string(axes));
        for (int n = 0; n < axes; ++n)
            Set("MotionAxis_" + std::to_string(n), "MotionCard_axisOID", std::to_string(n + 2));
        Set("MachineControl", "MachineInputIONumber", std::to_string(inputs));
        for (int n = 0; n < inputs; ++n)
            Set("MotionInputIO_" + std::to_string(n), "MotionCard_InputIOOID", std::to_string(n));
        Set("MachineControl", "MachineOutputIONumber", std::to_string(outputs));
        for (int n = 0; n < outputs; ++n)
            Set("MotionOutputIO_" + std::to_string(n), "MotionCard_OutputIOOID", std::to_string(n));
    }
    static RecordingCard& Card(std::size_t index = 0) { return *RecordingCard::Made().at(index); }
};

}  // namespace machine_test
