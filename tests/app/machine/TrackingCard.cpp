/*
 * Turns calls made on the card into text entries, so that a test can compare what the card was
 * told and in what order. Queued commands go through Take, which either logs the entry and answers
 * 1 or refuses it and answers 0. The other calls go straight to Log and leave the refusal count
 * alone.
 */
#include "tests/app/machine/TrackingCard.h"

#include <cstdio>
#include <memory>

#include "app/machine/cards/HardwareList.h"

namespace machine_test {

std::string Hundredths(double value) {
    char text[64];
    // Text longer than 63 characters is cut, not overrun; 2 gives "2.00".
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void TrackingCard::Register() {
    machine::RegisterCardCreator(kTypeName, [](std::string_view typeName) -> std::unique_ptr<machine::MotionCard> {
        auto card = std::make_unique<TrackingCard>(std::string(typeName));
        // The list gets a plain pointer, taken before the return hands ownership to the caller.
        Made().push_back(card.get());
        return card;
    });
}

int TrackingCard::Take(std::string entry) {
    // A prefix test: "MoveLine2" also catches MoveLine2Alt, and an empty refuseOnly matches every
    // entry. Entries that don't match leave the count as it is.
    if (refuseNext > 0 && entry.compare(0, refuseOnly.size(), refuseOnly) == 0) {
        // Lowered before onRefusal runs, so the callback can set a new count that stays.
        --refuseNext;
        Log("Refused " + entry);
        if (onRefusal) onRefusal();
        return 0;
    }
    Log(std::move(entry));
    return 1;
}

int TrackingCard::WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) {
    return Take(Call("WriteOutput", {output, command.code, command.value}));
}
int TrackingCard::WaitInput(std::int16_t input, int level, double timeoutSeconds) {
    // The cast drops the fraction: 2.9 s is logged as 2.
    return Take(Call("WaitInput", {input, level, static_cast<long long>(timeoutSeconds)}));
}
int TrackingCard::BeginProcess(const technics::OutputIntRecord& process) {
    // A refused process leaves the parameters of the last one taken.
    if (Take(Call("BeginProcess", {process.value})) == 0) return 0;
    processParams = process.params.Triples();
    return 1;
}
int TrackingCard::SetMoveMode(int mode) {
    Log(Call("SetMoveMode", {mode}));
    return 1;
}
int TrackingCard::SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) {
    return Take(Call("SetVectorProfile", {startSpeed, maxSpeed, acceleration}));
}
int TrackingCard::SetVertexSpeed(std::int32_t speed) { return Take(Call("SetVertexSpeed", {speed})); }
int TrackingCard::MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    positions[axisA] = positionA;
    positions[axisB] = positionB;
    return Take(Call("MoveLine2", {axisA, positionA, axisB, positionB}));
}
int TrackingCard::MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    positions[axisA] = positionA;
    positions[axisB] = positionB;
    return Take(Call("MoveLine2Alt", {axisA, positionA, axisB, positionB}));
}
int TrackingCard::WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) {
    std::string entry = Call("WriteScanLine", {axis, endPosition});
    for (const auto& pair : pairs)
        entry += " " + std::to_string(static_cast<long long>(pair.x)) + ":" + Hundredths(pair.value);
    // Logged whatever the answer, even below 0.
    Log(entry);
    return scanLineAnswer;
}
int TrackingCard::ChangeSpeed(double ratio) {
    Log("ChangeSpeed(" + Hundredths(ratio) + ")");
    return 1;
}
int TrackingCard::ChangePower(double power) {
    Log("ChangePower(" + Hundredths(power) + ")");
    return 1;
}
// Goes through Take, so unlike ChangeSpeed it can be refused; half a second reads "Delay(0.50)".
int TrackingCard::Delay(double seconds) { return Take("Delay(" + Hundredths(seconds) + ")"); }
int TrackingCard::SetBacklash(std::int16_t axis, int amount) {
    Log(Call("SetBacklash", {axis, amount}));
    return 1;
}
void TrackingCard::StartSending() { Log("StartSending"); }
void TrackingCard::FinishPath() { Log("FinishPath"); }
void TrackingCard::StartMove() { Log("StartMove"); }

}  // namespace machine_test
