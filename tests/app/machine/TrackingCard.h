#pragma once
// The recording card with the motion stream logged as well (modes, profiles, lines, processes,
// scan lines, the queue's start and end, speed and power changes), a card type of the test's
// choice, and commands it refuses on request: the oracle of the output module and the hand-move
// tests.
#include <functional>
#include <string>

#include "tests/app/machine/RecordingCard.h"

namespace machine_test {

class TrackingCard : public RecordingCard {
public:
    static constexpr const char* kTypeName = "TrackingCard";
    // Registers the creator under kTypeName; the cards it makes join RecordingCard::Made.
    static void Register();

    explicit TrackingCard(std::string typeName) : RecordingCard(std::move(typeName)) {}

    int cardType = 100101;
    // The next this many queued commands whose call starts with refuseOnly (any when empty) are
    // refused (logged as "Refused <call>"); onRefusal runs at each refusal.
    int refuseNext = 0;
    std::string refuseOnly;
    std::function<void()> onRefusal;
    // What WriteScanLine answers: below 0 for a line the board cannot take.
    int scanLineAnswer = 1;
    // The parameters of the last process record taken.
    std::vector<technics::ParamTriple> processParams;

    int GetCardType() override { return cardType; }
    int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) override;
    int WaitInput(std::int16_t input, int level, double timeoutSeconds) override;
    int BeginProcess(const technics::OutputIntRecord& process) override;
    int SetMoveMode(int mode) override;
    int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) override;
    int SetVertexSpeed(std::int32_t speed) override;
    int MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) override;
    int ChangeSpeed(double ratio) override;
    int ChangePower(double power) override;
    int Delay(double seconds) override;
    int SetBacklash(std::int16_t axis, int amount) override;
    void StartSending() override;
    void FinishPath() override;
    void StartMove() override;

private:
    // Logs the call, or refuses it when a refusal is due.
    int Take(std::string entry);
};

// "%.2f" of the value, as the log shows doubles.
std::string Hundredths(double value);

}  // namespace machine_test
