#pragma once
// The card of the variant controller, driven through the outside library kmx40ra, which it
// loads from the program's folder when it is made (message 135 when the library or its
// ra_init_board is missing; every call then answers -1 and Open fails). It follows Step40Card
// with a second laser output, paths that name their axes, Bezier and arc segments, three-axis
// moves, speed and power changed on the fly, waits for inputs, and the laser outputs switched
// off while the job is paused.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/machine/cards/Kmx40RaBinding.h"
#include "app/machine/cards/Step40Family.h"

namespace machine {

class Step40LXCard : public Step40FamilyCard {
public:
    static constexpr const char* kTypeName = "Step40LXCard";
    static constexpr int kCardType = 100102;
    // The coordinate that stands for "this axis does not move" in MoveLine3.
    static constexpr int kNoTarget = -9999999;

    explicit Step40LXCard(std::string typeName = kTypeName);
    // Binds the library at that path (tests).
    Step40LXCard(std::string typeName, const std::filesystem::path& library);

    int Init(std::int16_t index) override;
    int ReadSettings(std::int16_t index) override;
    int Open() override;
    int GetCardType() override { return kCardType; }
    int SetAxisRatio(std::int16_t axis, double pulsesPerUnit) override;
    // Polls the input until it reads the level (-1: the active level); 0 with a message after the
    // time-out or for input -1.
    int WaitInput(std::int16_t input, int level, double timeoutSeconds) override;
    // Every output above 0 is one of its output bits.
    bool DrivesOutput(std::int16_t output) const override { return output > 0; }
    int SetMoveMode(int mode) override;
    int SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) override;
    int MoveLine3(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                  int positionC) override;
    int MoveAxis(std::int16_t axis, int position) override;
    int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) override;
    int MoveBezier(std::int16_t axisA, const int controlA[4], std::int16_t axisB, const int controlB[4]) override;
    // A centre on the kept point (radius 0) keeps the point and sends nothing.
    int MoveArc(std::int16_t axisA, int centreA, std::int16_t axisB, int centreB, double angleDegrees) override;
    int MoveLine3Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                     int positionC) override;
    int SupportsArc() override { return supportArcMove; }
    int SupportsBezier() override { return supportBezierMove; }
    int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) override;
    // The ratio taken into 0.01..5.
    int ChangeSpeed(double ratio) override;
    // The power change taken into -100..100.
    int ChangePower(double power) override;
    void Pause() override;
    void Resume() override;
    void StartSending() override;
    void FinishPath() override;
    technics::MotionRange PulseRange() const override;

    bool LibraryBound() const { return binding.IsBound(); }

private:
    template <RaEntry E, class... Args>
    int Ra(Args... args) const {
        return binding.Call<E>(args...);
    }
    // Init's settings, without the card held.
    void ReadCardSettings(std::int16_t index);
    // What the opening sends of the settings: the axes' output and home modes and the limit
    // level, the laser's power mode, PWM frequencies and lower power.
    void SendOpeningSettings();
    void SendStop() override;
    void SendAbsolutePosition(std::int16_t axis, int position) override;
    void SendHomeSearch(std::int16_t axis, std::int16_t direction) override;
    void SendBacklash(std::int16_t axis, int amount) override;
    int CheckBatchDone() override;
    int ReadAbsolutePosition(std::int16_t axis, int* position) override;
    int SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int SendLine3(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                  int positionC);
    int MoveSingle(Guard& guard, std::int16_t axis, int distance);
    int MoveTwo(std::int16_t axisA, int distanceA, std::int16_t axisB, int distanceB);
    void OpenCurve();
    void CloseCurve();
    int ReadInputLocked(std::int16_t input) override;
    int WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) override;
    int SetOutputBit(int bit, std::int32_t value);
    int SendLaserPower(const technics::ParamList& params);
    int SendScanSettings(const technics::ParamList& params, int laserMode) override;
    int SendGradeEngraving(const technics::ParamList& params) override;
    int StartSpeed(int start, int maximum) const override;
    void SendPwmFrequency(int frequency) override;
    void SendPathProfile(int start, int maximum, int acceleration, int cornerAcceleration) override;
    void SendMoveProfile(int start, int maximum, int acceleration) override;
    void SendScanStartPos(int pulses) override;
    void SendDelay(int milliseconds) override;
    // Switches the remembered laser outputs to the value between two batch-flag switches.
    void SwitchPausedOutputs(std::int32_t value);

    std::int16_t inputActiveLevel = 1;
    double conAccStartSpeed = 200.0;
    std::int32_t maxTrackNumInBuffer = 500;
    std::int32_t testCardNumber = 1;
    std::int32_t supportArcMove = 0;
    std::int32_t supportBezierMove = 0;
    std::int32_t laserIONumber = 0;
    std::int32_t output4WasOn = 0;
    std::int32_t output1WasOn = 0;
    Kmx40RaBinding binding;
};

}  // namespace machine
