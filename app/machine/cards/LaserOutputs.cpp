/*
 * Builds the command records for the hand-switched outputs and returns the hardware list's result
 * unchanged.
 */
#include "app/machine/cards/LaserOutputs.h"

#include "app/machine/cards/HardwareList.h"
#include "app/machine/cards/Step40Family.h"
#include "app/technics/records/OutputRecords.h"

namespace machine {

int SendLaserPower(HardwareList& hardware, const std::string& powerText) {
    technics::OutputCommandRecord record;
    record.code = kPowerOutputId;
    record.value = 1;
    // The text travels unparsed; Step40Card reads this key as a percentage and passes it through
    // LookupPower.
    record.params.SetParam(kLaserParamGroup, "LASERPOWER_WORKPOWER", powerText);
    return hardware.WriteOutput(kPowerOutputId, record);
}

int SwitchOwnOutput(HardwareList& hardware, std::int16_t outputId, std::int32_t value) {
    return SwitchOutput(hardware, outputId, outputId, value);
}

}  // namespace machine
