#pragma once
// A mechanism with one axis (a material feeder, a knife lift), with its settings in "ONEAXIS_<id>"
// and factory values in "ONEAXIS_DEFAULT".
//
// Targets are clamped to [TableMinPosition, TableMaxPosition] once the axis is homed, by moves and
// jogs alike. A stop during a home search or a jog ends it there: nothing moves afterwards and the
// axis counts as not homed. The axis counts as homed only when its card is open and the search ran
// to its end. A pulse length that is not a positive number keeps the default.
#include <cstdint>
#include <string>

#include "app/machine/coords/CoordSystem.h"

namespace machine {

class OneAxisCoordSystem : public CoordSystem {
public:
    static constexpr const char* kTypeName = "ONEAXIS";

    OneAxisCoordSystem();

    int Init(Machine* owner) override;
    int Start() override;
    void ReadSettings() override;
    void LoadDefaults() override;
    void WriteSettings() override;
    int Activate() override;
    int Deactivate() override;
    // Clamps the point's first value.
    int ClampToTable(AxisPoint& point) override;
    int GetTableRange(double* firstRange, double* secondRange, int unused) override;
    int GoHome(int mode) override;
    void GoLogicOrigin() override;
    void SetLogicOrigin(const AxisPoint& point) override;
    void GetLogicOrigin(AxisPoint& point) override;
    int IsHomed() override { return homed; }
    int JogAxis1Plus(int fast, double step) override;
    int JogAxis1Minus(int fast, double step) override;
    int ReadPosition(AxisPoint& position) override;
    void GetPosition(AxisPoint& position) override;
    int SetSpeed(double speed) override;
    double GetXPulseLength() const override { return pulseLength; }
    // The lifting axis's travel speed, which the cut's lift records carry.
    double GetSpaceSpeed() const override { return spaceSpeed; }
    std::optional<technics::MotionRange> GetMotionRange() const override;
    // The same for a pulse of that length (a page's before it is stored).
    std::optional<technics::MotionRange> MotionRangeFor(double pulseLength) const;

    using CoordSystem::MoveTo;
    // Moves to x, or by d, without waiting.
    int MoveTo(double x);
    int MoveBy(double d);

    // Length in pulses, truncated toward zero.
    int ToPulses(double length) const;
    std::int32_t PulsePosition() const { return position; }

    // What the settings give, for the controller program writer.
    struct Settings {
        double pulseLength;
        double tableLength;
        double startSpeed;
        double workAcc;
        double handFastSpeed;
        double handSlowSpeed;
        double goOriginSpeed;
        std::int16_t originDirector;
        double originOffsetLen;
        double tableMax;
        double spaceSpeed;
    };
    Settings GetSettings() const;

    // What its settings page edits, named after the settings keys: the speeds, the pulse length,
    // the axis and the datum search at start.
    struct PageFields : technics::CoordSystemSpeeds {
        double onePulseMoveLength = 0.0;
        AxisSettings axis;
        std::int32_t needRevise = 0;
    };
    PageFields GetPageFields() const;
    void SetPageFields(const PageFields& fields);

private:
    void ReadFrom(const std::string& section);
    int Jog(int fast, double step);
    // The target within the table once homed.
    double Clamped(double target) const;
    // SetAxisProfile with the start speed, this speed and the acceleration.
    int SetProfile(double speed);
    // The search itself: 1 when it ran to its end, 0 when a stop ended it.
    int RunHomeSearch();
    std::int16_t AxisId() const { return static_cast<std::int16_t>(axisId); }

    std::int16_t outputId1 = -1;
    std::int16_t outputId2 = -1;
    std::int32_t axisId = 0;
    double pulseLength = 0.000781;
    double tableLength = 50.0;
    double tableMin = 0.0;
    double tableMax = 100.0;
    std::int32_t originDirector = 1;
    double originPosition = 0.0;
    double goOriginSpeed = 5.0;
    double originOffsetLen = 1.0;
    double logicOrigin = NO_LOGIC_ORIGIN;
    double startSpeed = 2.0;
    double workAcc = 1200.0;
    double spaceSpeed = 100.0;
    std::int32_t position = 0;
};

}  // namespace machine
