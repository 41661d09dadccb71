#pragma once
// The card of the PCI controller family, driven through the motion-controller library kmx40ls.
// It drives axes 2, 3 and 4 (4 is the scan axis of engraving), keeps its own copy of each axis's
// position and sends every move as the difference from it; the move mode picks the command
// family: 0 constant speed, 1 and 3 trapezoid, 2 the library's continuous path.
//
// While the board is closed every operation does nothing but keep the positions it is given. A
// value the board cannot take refuses the command with -1 and sends nothing.
#include <array>
#include <cstdint>
#include <string>

#include "app/machine/Step40Family.h"

namespace machine {

class Step40Card : public Step40FamilyCard {
public:
    static constexpr const char* kTypeName = "Step40Card";
    static constexpr int kCardType = 100101;

    explicit Step40Card(std::string typeName = kTypeName);

    int Init(std::int16_t index) override;
    // With the setting OutPutWorkFile the job goes to a file: 1 without touching the board, which
    // stays closed.
    int Open() override;
    int Close() override;
    int GetCardType() override { return kCardType; }
    // The board's firmware level: 0 takes scan bits only word by word, later ones packed as well.
    std::int32_t CardMinVer() const { return cardMinVer; }
    int HomeAxis(std::int16_t axis, std::int16_t direction, int offset) override;
    int ReadInput(std::int16_t input) override;
    int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) override;
    int BeginProcess(const technics::OutputIntRecord& process) override;
    // Polls the input until it reads the level (-1: active); 0 with a message after the time-out
    // or for an input the card does not have.
    int WaitInput(std::int16_t input, int level, double timeoutSeconds) override;
    int SetMoveMode(int mode) override;
    int SetPosition(std::int16_t axis, int position) override;
    int SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) override;
    int MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int MoveAxis(std::int16_t axis, int position) override;
    int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) override;
    int WriteScanLine(int endPosition, const std::vector<technics::ScanPoint>& pairs) override;
    int Delay(double seconds) override;
    int SetBacklash(std::int16_t axis, int amount) override;
    void Pause() override;
    void Resume() override;
    void StartSending() override;
    void FinishPath() override;
    void StartMove() override;

private:
    void SendStop() override;
    int IsDoneLocked() override;
    int PositionLocked(std::int16_t axis) override;
    int SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB);
    void CloseCurve();
    bool HasInput(std::int16_t input) const;
    int ReadInputLocked(std::int16_t input);
    int ReadAxisInput(int axis, int bit);
    int ReadExtendedInput(int bit);
    int WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params);
    int SendLaserPower(const technics::ParamList& params);
    int SendScanSettings(const technics::ParamList& params, int laserMode);
    int SendGradeTable(const technics::ParamList& params);

    std::int16_t cardIndex = 0;
    std::int16_t validLimitLevel = 0;
    std::int16_t validIOLevel = 0;
    std::int16_t laserPowerMode = 1;
    std::int32_t laserDefaultPulse = 20000;
    std::int16_t extendedIO = 0;
    std::int16_t openCardTipMsg = 0;
    std::int16_t axisPulseOutputMode = 1;
    std::int16_t axisPulseOutputLogic = 0;
    std::int16_t homeIOType = 0;
    std::int32_t laserLowerPulse = 0;
    std::int32_t laserLowerPower = 0;
    std::int32_t scanStartPos = 200;
    std::int32_t scanStep = 2;
    std::int32_t gradeEngraveType = 3;
    std::int32_t gradeMode = 0;
    std::int32_t cardMinVer = 0;
    double laserPowerRepairPower = 0.0;
    std::int16_t inputLatch = 0;
    std::int32_t profileStart = 0, profileMax = 0, profileAccel = 0;
    std::int32_t curveHasSegments = 0;
    // Servo settings kept for the configuration pages; no operation uses them.
    std::array<double, 18> servoValues{};
};

}  // namespace machine
