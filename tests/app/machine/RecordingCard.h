#pragma once
// A motion card that logs every call it gets and answers from a script: IsDone, ReadInput and
// GetPosition. Its log is the oracle of the machine-control tests.
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine/cards/MotionCard.h"

namespace machine_test {

class RecordingCard : public machine::MotionCard {
public:
    static constexpr const char* kTypeName = "RecordingCard";
    // Every card the creator made since the last Forget, in creation order.
    static std::vector<RecordingCard*>& Made();
    // Registers the creator under kTypeName.
    static void Register();

    explicit RecordingCard(std::string typeName) : MotionCard(std::move(typeName), "recording card") {}
    ~RecordingCard() override;

    // Answers of IsDone in order; the last one repeats (1 when none is scripted). A negative
    // answer is a card error.
    std::deque<int> isDoneAnswers;
    // Called at every IsDone, before the answer: a test changes the machine state here.
    std::function<void(int call)> onIsDone;
    int isDoneCalls = 0;
    std::map<int, int> inputLevels;
    std::map<int, int> positions;
    int openResult = 1;
    std::vector<std::string> log;
    // What the card says it runs; the base's (any value above 0) when unset.
    std::optional<technics::MotionRange> pulseRange;
    technics::MotionRange PulseRange() const override { return pulseRange ? *pulseRange : MotionCard::PulseRange(); }

    int Open() override;
    int Close() override;
    int HomeAxis(std::int16_t axis, std::int16_t direction, int offset) override;
    int SetAxisRatio(std::int16_t axis, double pulsesPerUnit) override;
    int ReadInput(std::int16_t input) override;
    int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) override;
    int WaitInput(std::int16_t input, int level, double timeoutSeconds) override;
    int SetPosition(std::int16_t axis, int position) override;
    int SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) override;
    int MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int MoveAxis(std::int16_t axis, int position) override;
    int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    int IsDone() override;
    int GetPosition(std::int16_t axis) override;

protected:
    void Log(std::string entry) { log.push_back(std::move(entry)); }
    // "Name(a,b,c)", the form of every log entry.
    static std::string Call(std::string_view name, std::initializer_list<long long> arguments);
};

}  // namespace machine_test
