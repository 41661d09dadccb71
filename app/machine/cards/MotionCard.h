#pragma once
// The driver of one motion-controller card: 44 operations that the hardware list forwards axis,
// input, output and motion-stream requests to, and the card's laser power table.
//
// The base answers every operation as a card without a board would: commands succeed without
// effect, IsDone answers 1, queries answer 0. The inert card (GtqgCard) is this base under its own
// type name. Real cards override what they drive.
//
// Axis numbers and input and output ids are the card's own; positions are pulses, speeds pulses per
// second, accelerations pulses per second squared.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/technics/hooks/MotionRange.h"
#include "app/technics/records/OutputRecords.h"

namespace machine {

class MotionCard {
public:
    MotionCard(std::string typeName, std::string description);
    virtual ~MotionCard();
    MotionCard(const MotionCard&) = delete;
    MotionCard& operator=(const MotionCard&) = delete;

    // Reads the power table from the section "<typeName>_<index>".
    virtual int Init(std::int16_t index);
    // The card's settings read again while the program runs (Machine Options saved them): what
    // the card keeps of them holds from now on, and an open board takes again what its opening
    // sent of them; the board stays open and keeps its positions. 0 while a stop is under way.
    virtual int ReadSettings(std::int16_t index);
    virtual int Release();
    virtual int Open();
    virtual int Close();
    virtual int GetCardType();
    virtual int HomeAxis(std::int16_t axis, std::int16_t direction, int offset);
    virtual int SetAxisRatio(std::int16_t axis, double pulsesPerUnit);
    virtual int ReadInput(std::int16_t input);
    virtual int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command);
    virtual int QueryOutput(std::int16_t output);
    // Whether WriteOutput of the card's own output id switches anything. The base drives them all
    // as a card without a board would; a real card names the outputs it has.
    virtual bool DrivesOutput(std::int16_t output) const;
    virtual int BeginProcess(const technics::OutputIntRecord& process);
    virtual int WaitInput(std::int16_t input, int level, double timeoutSeconds);
    virtual int SetMoveMode(int mode);
    virtual int SpareA(std::int32_t first, std::int32_t second);
    virtual int SetPosition(std::int16_t axis, int position);
    virtual int SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration);
    virtual int MoveLine3(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                          int positionC);
    virtual int MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB);
    virtual int MoveAxis(std::int16_t axis, int position);
    virtual int SetVectorProfile(int startSpeed, int maxSpeed, int acceleration);
    virtual int SetVertexSpeed(std::int32_t speed);
    virtual int MoveBezier(std::int16_t axisA, const int controlA[4], std::int16_t axisB, const int controlB[4]);
    virtual int MoveArc(std::int16_t axisA, int centreA, std::int16_t axisB, int centreB, double angleDegrees);
    virtual int MoveLine3Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                             int positionC);
    virtual int MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB);
    virtual int SupportsArc();
    virtual int SupportsBezier();
    // One engraving line along the card's axis, which runs from its kept position to the end:
    // the card's part of the line comes before the axis's move. Below 0 when the board cannot
    // take the line.
    virtual int WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs);
    virtual int ChangeSpeed(double ratio);
    virtual int ChangePower(double power);
    virtual int Delay(double seconds);
    virtual int SetBacklash(std::int16_t axis, int amount);
    virtual void Pause();
    virtual void Resume();
    virtual void Stop();
    virtual void StartSending();
    virtual void FinishPath();
    virtual void StartMove();
    virtual int IsBlocked();
    virtual int IsDone();
    virtual int GetPosition(std::int16_t axis);
    // 1 when a limit switch stopped the card's board: an axis reports the alarm of such a stop,
    // and nothing sent after it ran. 0 for a card that cannot tell.
    virtual int StoppedByLimit();
    virtual int SpareB();
    virtual int SpareC(std::int32_t value);
    // Whether a tool that works with the laser off (the pen, the knife) is down from now on: the
    // stretches of a path with the laser off then draw, at the path's own speed, and otherwise
    // they are moves of the head. The base keeps nothing.
    virtual void SetToolDown(bool down);
    // The speeds and accelerations the card's profiles take, pulses per second and per second
    // squared. The base, which drives nothing, takes any that is above 0.
    virtual technics::MotionRange PulseRange() const;

    // The percentage to send the laser for a requested power p (percent): the table interpolated
    // piecewise-linearly, scaled by LaserMaxPower. p is clamped to [0, 100]; beyond the last key
    // the last entry holds.
    double LookupPower(double percent) const;
    // The power the table's 100 % stands for (LaserMaxPower).
    std::int16_t LaserMaxPower() const { return laserMaxPower; }

    const std::string& Name() const { return name; }
    const std::string& TypeName() const { return typeName; }
    // Whether the board is open: a card that never opens one drives nothing.
    bool IsOpen() const { return opened != 0; }

    // The machine's wait for the controller, which cards call inside their own operations (a
    // path closed before a single-axis move must have run out first).
    void SetMotionWait(std::function<int()> wait) { motionWait_ = std::move(wait); }

protected:
    // 1 when everything sent has been executed, 0 when the machine was stopped meanwhile; 1 at
    // once for a card that no machine owns.
    int WaitMotionDone() { return motionWait_ ? motionWait_() : 1; }

    std::int32_t opened = 0;
    std::string name;
    std::string typeName;
    std::int16_t laserMaxPower = 100;
    std::vector<std::int16_t> laserPowerTable;
    std::int16_t tableStep = 0;

private:
    std::function<int()> motionWait_;
    void LoadPowerTable(const std::string& section);
};

// The card that drives nothing: every operation succeeds without effect.
class GtqgCard : public MotionCard {
public:
    static constexpr const char* kTypeName = "GTQGCard";
    GtqgCard();
};

}  // namespace machine
