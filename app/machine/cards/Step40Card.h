#pragma once
// The card of the PCI controller family, driven through the motion-controller library kmx40ls.
// It drives axes 2, 3 and 4, keeps its own copy of each axis's position and sends every move as
// the difference from it; the move mode picks the command family: 0 constant speed, 1 and 3
// trapezoid, 2 the library's continuous path. An engraving line scans on whichever of them the
// machine binds its table's X to: its bitmap counts from where that axis stands.
//
// While the board is closed every operation does nothing but keep the positions it is given. A
// value the board cannot take refuses the command with -1 and sends nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/machine/cards/Step40Family.h"

namespace machine {

// The card's variant codes (CardVer): the first variant, the second (also the stand-alone USB
// controller's) and the LX card's.
inline constexpr std::array<std::string_view, 3> kStep40VariantCodes = {"LV", "HV", "LX"};

// The servo loop of the X and Y axes in the card's section, key and default text, in the order the
// servo dialog shows them.
inline constexpr const char* kServoKeys[18][2] = {
    {"YEncodeRate", "10000.000000"},
    {"YSpdIncrease", "300.000000"},
    {"XEncodeRate", "10000.000000"},
    {"XSpdIncrease", "300.000000"},
    {"YScaleCtrl", "5.000000"},
    {"YIntegralCtrl", "0.011500"},
    {"YDiffCtrl", "0.002875"},
    {"XScaleCtrl", "5.000000"},
    {"XIntegralCtrl", "0.011500"},
    {"XDiffCtrl", "0.002875"},
    {"YScaleCtrlii", "5.000000"},
    {"XScaleCtrlii", "5.000000"},
    {"YZero", "0.0"},
    {"XZero", "0.0"},
    {"YIntegralUpLev", "100"},
    {"XIntegralUpLev", "100"},
    {"DaLimY", "1.0"},
    {"DaLimX", "1.0"},
};

class Step40Card : public Step40FamilyCard {
public:
    static constexpr const char* kTypeName = "Step40Card";
    static constexpr int kCardType = 100101;

    explicit Step40Card(std::string typeName = kTypeName);

    int Init(std::int16_t index) override;
    int ReadSettings(std::int16_t index) override;
    // With the setting OutPutWorkFile the job goes to a file: 1 without touching the board, which
    // stays closed.
    int Open() override;
    int GetCardType() override { return kCardType; }
    // The board's firmware level: 0 takes scan bits only word by word, later ones packed as well.
    std::int32_t CardMinVer() const { return cardMinVer; }
    // The first variant of the card (CardVer "LV") has no extended inputs and outputs.
    bool FirstVariant() const { return extendedIO == 0; }
    // Polls the input until it reads the level (-1: active); 0 with a message after the time-out
    // or for an input the card does not have.
    int WaitInput(std::int16_t input, int level, double timeoutSeconds) override;
    // The laser mode and power, and the extended output on the variant that has it.
    bool DrivesOutput(std::int16_t output) const override;
    int SetMoveMode(int mode) override;
    int SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) override;
    int MoveAxis(std::int16_t axis, int position) override;
    int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) override;
    int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) override;
    void Pause() override;
    void Resume() override;
    void StartSending() override;
    void FinishPath() override;
    void StartMove() override;
    technics::MotionRange PulseRange() const override;
    // Any of the board's axes with the alarm its limit stop raises.
    int StoppedByLimit() override;

private:
    void SendStop() override;
    void SendAbsolutePosition(std::int16_t axis, int position) override;
    void SendHomeSearch(std::int16_t axis, std::int16_t direction) override;
    void SendBacklash(std::int16_t axis, int amount) override;
    int CheckBatchDone() override;
    int ReadAbsolutePosition(std::int16_t axis, int* position) override;
    int SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    // Init's settings, without the card held.
    void ReadCardSettings(std::int16_t index);
    // What the opening sends of the settings: the axes' output and home modes and the limit
    // level, the laser's power mode and PWM frequency.
    void SendOpeningSettings();
    void CloseCurve();
    // Closes the open path and starts the move, so that a wait for the path sees it run out
    // (a path that was never started would keep the wait until the still-watch ends it).
    void RunOutCurve();
    bool HasInput(std::int16_t input) const;
    int ReadInputLocked(std::int16_t input) override;
    int ReadAxisInput(int axis, int bit);
    int ReadExtendedInput(int bit);
    int WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) override;
    int SendLaserPower(const technics::ParamList& params);
    int SendScanSettings(const technics::ParamList& params, int laserMode) override;
    int SendGradeEngraving(const technics::ParamList& params) override;
    int StartSpeed(int start, int maximum) const override;
    void SendPwmFrequency(int frequency) override;
    void SendPathProfile(int start, int maximum, int acceleration, int cornerAcceleration) override;
    void SendMoveProfile(int start, int maximum, int acceleration) override;
    void SendScanStartPos(int pulses) override;
    void SendDelay(int milliseconds) override;

    std::int16_t extendedIO = 0;
    std::int32_t cardMinVer = 0;
    double laserPowerRepairPower = 0.0;
    std::int32_t curveHasSegments = 0;
    // Servo settings kept for the configuration pages; no operation uses them.
    std::array<double, 18> servoValues{};
};

}  // namespace machine
