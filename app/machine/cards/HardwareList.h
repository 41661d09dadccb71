#pragma once
// The machine's inventory of motion cards and of the axes, inputs and outputs wired to them.
// Everything above names an axis, an input or an output by a small object id; the list finds the
// card that owns it and the card's own number for it, and forwards the request. A request by id
// makes that card the current one; operations on the whole motion stream go to the current card.
//
// Cards are made by type name (compared without case) from a creator table, so that drivers and
// tests add their own cards. Ids that are not configured, and id-less operations without any card,
// are refused with 0 (WaitInput shows a message as well).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/machine/cards/MotionCard.h"

namespace machine {

using CardCreator = std::unique_ptr<MotionCard> (*)(std::string_view typeName);

// Adds or replaces the creator of a card type. The table starts with the two real cards
// (Step40Card, Step40LXCard) and the inert card.
void RegisterCardCreator(std::string_view typeName, CardCreator creator);
// A card of that type name, or none.
std::unique_ptr<MotionCard> CreateCard(std::string_view typeName);

struct DeviceEntry {
    std::int16_t objectId = 0;
    std::int16_t cardIndex = 0;
    std::int16_t localNumber = 0;
};

class HardwareList;
// WriteOutput of an output command record with that code and value.
int SwitchOutput(HardwareList& hardware, std::int16_t outputId, std::int16_t code, std::int32_t value);

class HardwareList {
public:
    HardwareList() = default;
    virtual ~HardwareList();
    HardwareList(const HardwareList&) = delete;
    HardwareList& operator=(const HardwareList&) = delete;

    // Builds the cards and the three tables from the settings file.
    int Create();
    // The settings read again while the program runs (Machine Options saved them): the three
    // tables, and each card's own settings, hold from now on; the cards stay open where they
    // are. False, and nothing read, when the settings name other cards than those there are (a
    // card model changed): those come with the next start.
    bool ReadSettings();
    // Opens every card in order; 0 at the first that fails (the later ones stay closed).
    int InitAll();
    int CloseAll();
    int DeleteAll();

    // Addressed by object id.
    int HomeAxis(std::int16_t axisId, std::int16_t direction, int offset);
    int SetAxisRatio(std::int16_t axisId, double pulsesPerUnit);
    int ReadInput(std::int16_t inputId);
    int WriteOutput(std::int16_t outputId, const technics::OutputCommandRecord& command);
    int QueryDevice(std::int16_t outputId);
    int WaitInput(std::int16_t inputId, int level, double timeoutSeconds);
    int SetMoveMode(std::int16_t axisId, int mode);
    int SetPosition(std::int16_t axisId, int position);
    int SetAxisProfile(std::int16_t axisId, int startSpeed, int speed, int acceleration);
    int MoveAxis(std::int16_t axisId, int position);
    int SetVectorProfile(int startSpeed, int speed, int acceleration, std::int16_t xAxisId, std::int16_t yAxisId);
    int MoveLine2(std::int16_t xAxisId, int x, std::int16_t yAxisId, int y);
    int MoveLine2Alt(std::int16_t xAxisId, int x, std::int16_t yAxisId, int y);
    int WriteScanLine(std::int16_t axisId, int endPosition, const std::vector<technics::ScanPoint>& pairs);
    virtual int MoveLine3(std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC, int c);
    virtual int MoveLine3Alt(std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC, int c);
    int SetBacklash(std::int16_t axisId, int amount);
    int GetPosition(std::int16_t axisId);

    // Whether the card of the axis has its board open; the current card stays.
    bool IsAxisCardOpen(std::int16_t axisId) const;
    // Whether an output id is wired to an output its card drives; the current card stays.
    bool ReachesOutput(std::int16_t outputId) const;

    // On the current card.
    int GetCardType();
    int BeginProcess(const technics::OutputIntRecord& process);
    int SetVertexSpeed(std::int32_t speed);
    int ChangeSpeed(double ratio);
    int ChangePower(double power);
    int Delay(double seconds);
    void Pause();
    void Resume();
    void Stop();
    void StartSending();
    void FinishPath();
    void StartMove();
    // Every card: the tool that works with the laser off is down, or up (MotionCard::SetToolDown).
    void SetToolDown(bool down);
    int IsDone();
    // The current card's StoppedByLimit; 0 without one.
    int StoppedByLimit();

    // The wait the cards call inside their operations; given to every card made from now on and
    // to those there are.
    void SetMotionWait(std::function<int()> wait);

    MotionCard* CurrentCard() const { return currentCard_; }
    const std::vector<std::unique_ptr<MotionCard>>& Cards() const { return cards_; }
    const std::vector<DeviceEntry>& Axes() const { return axes_; }
    const std::vector<DeviceEntry>& Inputs() const { return inputs_; }
    const std::vector<DeviceEntry>& Outputs() const { return outputs_; }
    // The axis entry of an id; none when the list has no such axis.
    const DeviceEntry* AxisEntry(std::int16_t axisId) const;
    // The card an entry names; none for a missing entry or a card index beyond the list.
    MotionCard* CardOf(const DeviceEntry* entry) const;

private:
    // The entry of an id and its card, which becomes current; none when either is missing.
    struct Target {
        const DeviceEntry* entry = nullptr;
        MotionCard* card = nullptr;
        explicit operator bool() const { return card != nullptr; }
    };
    Target Reach(const std::vector<DeviceEntry>& table, std::int16_t objectId);
    void CreateCards();
    void ReadTables();
    using Line2 = int (MotionCard::*)(std::int16_t, int, std::int16_t, int);
    using Line3 = int (MotionCard::*)(std::int16_t, int, std::int16_t, int, std::int16_t, int);
    int ForwardLine2(Line2 move, std::int16_t xAxisId, int x, std::int16_t yAxisId, int y);
    int ForwardLine3(Line3 move, std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC, int c);

    MotionCard* currentCard_ = nullptr;
    std::vector<std::unique_ptr<MotionCard>> cards_;
    std::vector<DeviceEntry> axes_;
    std::vector<DeviceEntry> inputs_;
    std::vector<DeviceEntry> outputs_;
    std::function<int()> motionWait_;
};

}  // namespace machine
