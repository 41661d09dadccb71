/*
 * Turns object ids into calls on motion cards. Create reads the settings into the cards and three
 * tables, and InitAll then opens the cards. A request by id finds its table entry, takes the card
 * by the entry's index and passes on the card's own number; that card then becomes currentCard_.
 * Calls without an id mostly go to currentCard_, so their target depends on the last such request.
 * Entry pointers and currentCard_ point into what this object owns and end with DeleteAll.
 */
#include "app/machine/cards/HardwareList.h"

#include <algorithm>
#include <utility>

#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/base/NamedCreators.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/cards/Step40LXCard.h"

namespace machine {

namespace {

std::unique_ptr<MotionCard> MakeInertCard(std::string_view) { return std::make_unique<GtqgCard>(); }

std::unique_ptr<MotionCard> MakeStep40Card(std::string_view typeName) {
    return std::make_unique<Step40Card>(std::string(typeName));
}

std::unique_ptr<MotionCard> MakeStep40LXCard(std::string_view typeName) {
    return std::make_unique<Step40LXCard>(std::string(typeName));
}

// Built on the first call, so registering a type works even during another file's static
// initialisation. The table is shared by every HardwareList.
NamedCreators<CardCreator>& CardCreators() {
    static NamedCreators<CardCreator> table({
        {Step40Card::kTypeName, MakeStep40Card},
        {Step40LXCard::kTypeName, MakeStep40LXCard},
        {GtqgCard::kTypeName, MakeInertCard},
    });
    return table;
}

// Section n describes object id n: a count of 3 with the prefix MotionAxis gives the ids 0 to 2. A
// card index that names no card is still stored; CardOf turns it away when it is used.
std::vector<DeviceEntry> ReadDeviceTable(std::string_view countKey, std::string_view sectionPrefix,
                                         std::string_view numberKey, std::string_view numberDefault) {
    std::vector<DeviceEntry> table;
    const int count = ReadCountSetting(kMachineControlSection, countKey);
    for (int n = 0; n < count; ++n) {
        const std::string section = NumberedSection(sectionPrefix, n);
        DeviceEntry entry;
        entry.objectId = static_cast<std::int16_t>(n);
        entry.cardIndex = ReadShortSetting(section, "MotionCard_Index", "0");
        entry.localNumber = ReadShortSetting(section, numberKey, numberDefault);
        table.push_back(entry);
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const DeviceEntry& a, const DeviceEntry& b) { return a.objectId < b.objectId; });
    return table;
}

// Needs ascending ids. lower_bound stops at the first id not below the wanted one, so equality is
// still to be tested: in a table 0, 1, 2 the id -1 lands on entry 0 and 5 on the end, and both
// give null.
const DeviceEntry* FindEntry(const std::vector<DeviceEntry>& table, std::int16_t objectId) {
    const auto found = std::lower_bound(table.begin(), table.end(), objectId,
                                        [](const DeviceEntry& entry, std::int16_t id) { return entry.objectId < id; });
    if (found == table.end() || found->objectId != objectId) return nullptr;
    return &*found;
}

}  // namespace

void RegisterCardCreator(std::string_view typeName, CardCreator creator) { CardCreators().Register(typeName, creator); }

// The creator gets the name as the table spells it, whatever case the caller used; ReadSettings
// later compares that spelling with the card's TypeName() exactly.
std::unique_ptr<MotionCard> CreateCard(std::string_view typeName) {
    const auto* entry = CardCreators().Find(typeName);
    return entry ? entry->creator(entry->typeName) : nullptr;
}

int SwitchOutput(HardwareList& hardware, std::int16_t outputId, std::int16_t code, std::int32_t value) {
    technics::OutputCommandRecord command;
    command.code = code;
    command.value = value;
    return hardware.WriteOutput(outputId, command);
}

HardwareList::~HardwareList() { DeleteAll(); }

void HardwareList::CreateCards() {
    const int count = ReadCountSetting(kMachineControlSection, "MachineMotionCardNumber");
    for (int n = 0; n < count; ++n) {
        auto card = CreateCard(ReadTextSetting(NumberedSection("MotionCard", n), "MotionCard_Name", "Step40Card"));
        if (!card) continue;  // an unknown type makes no card, as with every earlier version
        card->Init(static_cast<std::int16_t>(n));
        card->SetMotionWait(motionWait_);
        cards_.push_back(std::move(card));
    }
}

void HardwareList::ReadTables() {
    axes_ = ReadDeviceTable("MachineAXISNumber", "MotionAxis", "MotionCard_axisOID", "0");
    inputs_ = ReadDeviceTable("MachineInputIONumber", "MotionInputIO", "MotionCard_InputIOOID", "-1");
    outputs_ = ReadDeviceTable("MachineOutputIONumber", "MotionOutputIO", "MotionCard_OutputIOOID", "-1");
}

// The comparison comes before the first change, so false leaves cards and tables as they were. The
// section number travels with the name because skipped sections shift the places: with an unknown
// type in section 0 and a known one in section 1, cards_[0] reads section 1 again.
bool HardwareList::ReadSettings() {
    // The cards the settings name, with the section number each reads, as CreateCards makes them.
    std::vector<std::pair<std::string_view, std::int16_t>> named;
    const int count = ReadCountSetting(kMachineControlSection, "MachineMotionCardNumber");
    for (int n = 0; n < count; ++n) {
        const auto* entry =
            CardCreators().Find(ReadTextSetting(NumberedSection("MotionCard", n), "MotionCard_Name", "Step40Card"));
        if (entry) named.emplace_back(entry->typeName, static_cast<std::int16_t>(n));
    }
    if (named.size() != cards_.size()) return false;
    for (std::size_t n = 0; n < named.size(); ++n)
        if (named[n].first != cards_[n]->TypeName()) return false;
    for (std::size_t n = 0; n < named.size(); ++n) cards_[n]->ReadSettings(named[n].second);
    ReadTables();
    return true;
}

// Clears first, so it can be called again. The first card is made current to give calls without an
// id a target before any request by id. The answer is 1 even when no card was made.
int HardwareList::Create() {
    DeleteAll();
    CreateCards();
    ReadTables();
    currentCard_ = cards_.empty() ? nullptr : cards_.front().get();
    return 1;
}

// The wait is kept as well as handed out, so it may be set before or after Create: CreateCards
// gives the kept one to new cards.
void HardwareList::SetMotionWait(std::function<int()> wait) {
    motionWait_ = std::move(wait);
    for (auto& card : cards_) card->SetMotionWait(motionWait_);
}

// Cards opened before a failing one are not closed here; CloseAll reaches them.
int HardwareList::InitAll() {
    for (auto& card : cards_)
        if (!card->Open()) return 0;
    return 1;
}

int HardwareList::CloseAll() {
    for (auto& card : cards_) card->Close();
    return 1;
}

// Every card is released before the first is destroyed, and currentCard_ is cleared because it
// would dangle. motionWait_ stays, so the next Create hands it out again.
int HardwareList::DeleteAll() {
    for (auto& card : cards_) card->Release();
    currentCard_ = nullptr;
    cards_.clear();
    axes_.clear();
    inputs_.clear();
    outputs_.clear();
    return 1;
}

// cardIndex counts places in cards_: with two cards, 0 and 1 are valid, while -1 and 2 give null.
MotionCard* HardwareList::CardOf(const DeviceEntry* entry) const {
    if (!entry || entry->cardIndex < 0 || static_cast<std::size_t>(entry->cardIndex) >= cards_.size()) return nullptr;
    return cards_[static_cast<std::size_t>(entry->cardIndex)].get();
}

const DeviceEntry* HardwareList::AxisEntry(std::int16_t axisId) const { return FindEntry(axes_, axisId); }

// The current card is switched only after both entry and card are found, so a refused id leaves it
// alone. The empty Target tests false, which the callers turn into 0.
HardwareList::Target HardwareList::Reach(const std::vector<DeviceEntry>& table, std::int16_t objectId) {
    const auto* entry = FindEntry(table, objectId);
    auto* card = CardOf(entry);
    if (!card) return {};
    currentCard_ = card;
    return {entry, card};
}

// The pattern of the calls by id: when axis 3 has cardIndex 1 and localNumber 0, the request runs
// on cards_[1] with axis number 0, and cards_[1] is current from then on.
int HardwareList::HomeAxis(std::int16_t axisId, std::int16_t direction, int offset) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->HomeAxis(t.entry->localNumber, direction, offset) : 0;
}

int HardwareList::SetAxisRatio(std::int16_t axisId, double pulsesPerUnit) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->SetAxisRatio(t.entry->localNumber, pulsesPerUnit) : 0;
}

int HardwareList::ReadInput(std::int16_t inputId) {
    const auto t = Reach(inputs_, inputId);
    return t ? t.card->ReadInput(t.entry->localNumber) : 0;
}

// An output left at the default number -1 still has an entry, so the -1 is passed to the card;
// ReachesOutput can ask the card beforehand.
int HardwareList::WriteOutput(std::int16_t outputId, const technics::OutputCommandRecord& command) {
    const auto t = Reach(outputs_, outputId);
    return t ? t.card->WriteOutput(t.entry->localNumber, command) : 0;
}

int HardwareList::QueryDevice(std::int16_t outputId) {
    const auto t = Reach(outputs_, outputId);
    return t ? t.card->QueryOutput(t.entry->localNumber) : 0;
}

// The wait goes to the current card, which stays current: the card that runs the motion stream
// is the one that holds the wait in its queue.
int HardwareList::WaitInput(std::int16_t inputId, int level, double timeoutSeconds) {
    const auto* entry = FindEntry(inputs_, inputId);
    if (!entry || !currentCard_) {
        ShowMachineMessage(kInputNotConfiguredText);
        return 0;
    }
    return currentCard_->WaitInput(entry->localNumber, level, timeoutSeconds);
}

int HardwareList::SetMoveMode(std::int16_t axisId, int mode) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->SetMoveMode(mode) : 0;
}

int HardwareList::SetPosition(std::int16_t axisId, int position) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->SetPosition(t.entry->localNumber, position) : 0;
}

int HardwareList::SetAxisProfile(std::int16_t axisId, int startSpeed, int speed, int acceleration) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->SetAxisProfile(t.entry->localNumber, startSpeed, speed, acceleration) : 0;
}

int HardwareList::MoveAxis(std::int16_t axisId, int position) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->MoveAxis(t.entry->localNumber, position) : 0;
}

int HardwareList::SetVectorProfile(int startSpeed, int speed, int acceleration, std::int16_t xAxisId,
                                   std::int16_t yAxisId) {
    // The y axis must be configured but is not passed on. Reach runs first, so the card of x is
    // current even when a missing y gives 0.
    const auto t = Reach(axes_, xAxisId);
    if (!t || !FindEntry(axes_, yAxisId)) return 0;
    return t.card->SetVectorProfile(startSpeed, speed, acceleration);
}

int HardwareList::MoveLine2(std::int16_t xAxisId, int x, std::int16_t yAxisId, int y) {
    return ForwardLine2(&MotionCard::MoveLine2, xAxisId, x, yAxisId, y);
}

int HardwareList::MoveLine2Alt(std::int16_t xAxisId, int x, std::int16_t yAxisId, int y) {
    return ForwardLine2(&MotionCard::MoveLine2Alt, xAxisId, x, yAxisId, y);
}

// The local number of y goes to the card of x without a look at y's own card index, so both axes
// have to be on one card. The member pointer selects the plain or the Alt move.
int HardwareList::ForwardLine2(Line2 move, std::int16_t xAxisId, int x, std::int16_t yAxisId, int y) {
    const auto t = Reach(axes_, xAxisId);
    const auto* yEntry = FindEntry(axes_, yAxisId);
    return t && yEntry ? (t.card->*move)(t.entry->localNumber, x, yEntry->localNumber, y) : 0;
}

int HardwareList::WriteScanLine(std::int16_t axisId, int endPosition, const std::vector<technics::ScanPoint>& pairs) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->WriteScanLine(t.entry->localNumber, endPosition, pairs) : 0;
}

int HardwareList::MoveLine3(std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC, int c) {
    return ForwardLine3(&MotionCard::MoveLine3, axisA, a, axisB, b, axisC, c);
}

int HardwareList::MoveLine3Alt(std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC, int c) {
    return ForwardLine3(&MotionCard::MoveLine3Alt, axisA, a, axisB, b, axisC, c);
}

// axisA chooses the card, and B and C lend only their local numbers. A missing B or C refuses the
// whole move.
int HardwareList::ForwardLine3(Line3 move, std::int16_t axisA, int a, std::int16_t axisB, int b, std::int16_t axisC,
                               int c) {
    const auto t = Reach(axes_, axisA);
    const auto* entryB = FindEntry(axes_, axisB);
    const auto* entryC = FindEntry(axes_, axisC);
    if (!t || !entryB || !entryC) return 0;
    return (t.card->*move)(t.entry->localNumber, a, entryB->localNumber, b, entryC->localNumber, c);
}

int HardwareList::SetBacklash(std::int16_t axisId, int amount) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->SetBacklash(t.entry->localNumber, amount) : 0;
}

// A 0 can also be a real position, so it does not show whether the axis exists; AxisEntry does.
int HardwareList::GetPosition(std::int16_t axisId) {
    const auto t = Reach(axes_, axisId);
    return t ? t.card->GetPosition(t.entry->localNumber) : 0;
}

bool HardwareList::IsAxisCardOpen(std::int16_t axisId) const {
    const auto* card = CardOf(FindEntry(axes_, axisId));
    return card && card->IsOpen();
}

// CardOf gives no card for a null entry, so testing card also guards the use of entry.
bool HardwareList::ReachesOutput(std::int16_t outputId) const {
    const auto* entry = FindEntry(outputs_, outputId);
    const auto* card = CardOf(entry);
    return card && card->DrivesOutput(entry->localNumber);
}

int HardwareList::GetCardType() { return currentCard_ ? currentCard_->GetCardType() : 0; }
int HardwareList::BeginProcess(const technics::OutputIntRecord& process) {
    return currentCard_ ? currentCard_->BeginProcess(process) : 0;
}
int HardwareList::SetVertexSpeed(std::int32_t speed) { return currentCard_ ? currentCard_->SetVertexSpeed(speed) : 0; }
int HardwareList::ChangeSpeed(double ratio) { return currentCard_ ? currentCard_->ChangeSpeed(ratio) : 0; }
int HardwareList::ChangePower(double power) { return currentCard_ ? currentCard_->ChangePower(power) : 0; }
int HardwareList::Delay(double seconds) { return currentCard_ ? currentCard_->Delay(seconds) : 0; }
void HardwareList::Pause() {
    if (currentCard_) currentCard_->Pause();
}
void HardwareList::Resume() {
    if (currentCard_) currentCard_->Resume();
}
void HardwareList::Stop() {
    if (currentCard_) currentCard_->Stop();
}
void HardwareList::StartSending() {
    if (currentCard_) currentCard_->StartSending();
}
void HardwareList::FinishPath() {
    if (currentCard_) currentCard_->FinishPath();
}
void HardwareList::StartMove() {
    if (currentCard_) currentCard_->StartMove();
}
void HardwareList::SetToolDown(bool down) {
    for (const auto& card : cards_) card->SetToolDown(down);
}
// With no card nothing can be pending.
int HardwareList::IsDone() { return currentCard_ ? currentCard_->IsDone() : 1; }
int HardwareList::StoppedByLimit() { return currentCard_ ? currentCard_->StoppedByLimit() : 0; }

}  // namespace machine
