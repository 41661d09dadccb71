/*
 * Stands in for a motion card by writing calls as text into a log and returning at once, with no
 * hardware or waiting behind it. Registration hands the machine a creator, and each card it makes
 * is also listed so that a test can reach it. Results come from public fields that a test fills
 * beforehand, while position writes and single-axis moves feed later position reads.
 */
#include "tests/app/machine/RecordingCard.h"

#include <algorithm>

#include "app/machine/cards/HardwareList.h"

namespace machine_test {

// Arguments are joined by commas without spaces, so MoveAxis on axis 4 to 128 gives
// "MoveAxis(4,128)". Doubles need a cast by the caller, since a braced list refuses narrowing.
std::string RecordingCard::Call(std::string_view name, std::initializer_list<long long> arguments) {
    std::string text(name);
    text += '(';
    bool first = true;
    for (const auto value : arguments) {
        if (!first) text += ',';
        text += std::to_string(value);
        first = false;
    }
    return text + ')';
}

std::vector<RecordingCard*>& RecordingCard::Made() {
    static std::vector<RecordingCard*> made;
    return made;
}

void RecordingCard::Register() {
    machine::RegisterCardCreator(kTypeName, [](std::string_view typeName) -> std::unique_ptr<machine::MotionCard> {
        auto card = std::make_unique<RecordingCard>(std::string(typeName));
        // The list only borrows the pointer; the caller owns the card, and the destructor takes
        // the entry out again.
        Made().push_back(card.get());
        return card;
    });
}

RecordingCard::~RecordingCard() { std::erase(Made(), this); }

int RecordingCard::Open() {
    Log("Open");
    opened = openResult;
    return openResult;
}
int RecordingCard::Close() {
    Log("Close");
    opened = 0;
    return 1;
}
int RecordingCard::HomeAxis(std::int16_t axis, std::int16_t direction, int offset) {
    Log(Call("HomeAxis", {axis, direction, offset}));
    return 1;
}
int RecordingCard::SetAxisRatio(std::int16_t axis, double pulsesPerUnit) {
    // The cast drops the fraction: a ratio of 0.5 is logged as 0.
    Log(Call("SetAxisRatio", {axis, static_cast<long long>(pulsesPerUnit)}));
    return 1;
}
int RecordingCard::ReadInput(std::int16_t input) {
    Log(Call("ReadInput", {input}));
    const auto found = inputLevels.find(input);
    return found == inputLevels.end() ? 0 : found->second;
}
int RecordingCard::WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) {
    Log(Call("WriteOutput", {output, command.code, command.value}));
    return 1;
}
int RecordingCard::WaitInput(std::int16_t input, int level, double timeoutSeconds) {
    Log(Call("WaitInput", {input, level, static_cast<long long>(timeoutSeconds)}));
    return 1;
}
int RecordingCard::SetPosition(std::int16_t axis, int position) {
    Log(Call("SetPosition", {axis, position}));
    positions[axis] = position;
    return 1;
}
int RecordingCard::SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) {
    Log(Call("SetAxisProfile", {axis, startSpeed, maxSpeed, acceleration}));
    return 1;
}
int RecordingCard::MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    // Unlike MoveAxis, this leaves positions unchanged.
    Log(Call("MoveLine2", {axisA, positionA, axisB, positionB}));
    return 1;
}
int RecordingCard::MoveAxis(std::int16_t axis, int position) {
    Log(Call("MoveAxis", {axis, position}));
    positions[axis] = position;
    return 1;
}
int RecordingCard::WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>&) {
    Log(Call("WriteScanLine", {axis, endPosition}));
    return 1;
}
void RecordingCard::Pause() { Log("Pause"); }
void RecordingCard::Resume() { Log("Resume"); }
void RecordingCard::Stop() { Log("Stop"); }
int RecordingCard::IsDone() {
    // The hook gets a zero-based call number and runs before the script is read, so it can still
    // change this answer.
    if (onIsDone) onIsDone(isDoneCalls);
    ++isDoneCalls;
    if (isDoneAnswers.empty()) return 1;
    const int answer = isDoneAnswers.front();
    // Keeping the last entry makes it repeat: 0, 0, 1 answers 0, 0, 1, 1 and so on.
    if (isDoneAnswers.size() > 1) isDoneAnswers.pop_front();
    return answer;
}
int RecordingCard::GetPosition(std::int16_t axis) {
    Log(Call("GetPosition", {axis}));
    // An axis never positioned reads 0, and the lookup adds it to the map.
    return positions[axis];
}

}  // namespace machine_test
