#pragma once
// A coordinate system: one mechanism of the machine positioned in length units, the cutting table
// with X and Y or a single axis such as a feeder. It knows its axes and switching outputs by their
// hardware-list object ids, converts lengths to pulses (truncated toward zero), homes, keeps its
// position in pulses, clamps targets to its table once homed, jogs, and remembers a logic origin.
//
// The base answers every operation as a mechanism without axes would. It is also the read-only
// view that planning gets of it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/technics/hooks/MachineCoordSystems.h"

class QWidget;

namespace machine {

class Machine;

// One value per axis: x, then y, then a third.
using AxisPoint = std::array<double, 3>;
// The value of an unset logic origin.
inline constexpr double NO_LOGIC_ORIGIN = -9999999.0;
// Whether the value is that of an unset logic origin, bit for bit.
bool IsNoLogicOrigin(double value);

// A length, speed or acceleration in pulses of pulseLength each, truncated toward zero; beyond the
// 32-bit range it stops at the range's end.
int LengthToPulses(double length, double pulseLength);

// The table and the datum of one axis.
struct AxisSettings {
    double tableLength = 0.0;
    double tableMin = 0.0;
    double tableMax = 0.0;
    std::int16_t originDirector = 1;
    double originPosition = 0.0;
    double goOriginSpeed = 0.0;
    double originOffsetLen = 0.0;
};

class CoordSystem : public technics::CoordSystemView {
public:
    CoordSystem() = default;
    ~CoordSystem() override = default;
    CoordSystem(const CoordSystem&) = delete;
    CoordSystem& operator=(const CoordSystem&) = delete;

    virtual int Init(Machine* owner);
    virtual int Release() { return 1; }
    virtual int Start() { return 1; }
    virtual int Close() { return 1; }
    virtual void ReadSettings() {}
    virtual void LoadDefaults() {}
    virtual void WriteSettings() {}
    // The settings page of this system and its template id, from the installed window maker;
    // none without one.
    virtual QWidget* CreateSettingsPage(int& templateId);
    virtual int Activate() { return 1; }
    virtual int Deactivate() { return 1; }
    virtual void SpareA() {}
    // Clamps the point's values (one per axis) to the table in place.
    virtual int ClampToTable(AxisPoint&) { return 1; }
    // The second range and the last argument are for systems with two ranges.
    virtual int GetTableRange(double* firstRange, double* secondRange, int unused);
    double GetOverlapLength() const override { return 0.0; }
    virtual int GoHome(int mode);
    virtual void GoLogicOrigin() {}
    virtual void SetLogicOrigin(const AxisPoint&) {}
    virtual void GetLogicOrigin(AxisPoint&) {}
    virtual int IsHomed() { return 1; }
    // The head is no longer where the table's positions say (a limit switch stopped a move): the
    // system counts as not homed until its next datum.
    void LoseDatum() { homed = 0; }
    virtual int JogAxis1Plus(int fast, double step);
    virtual int JogAxis1Minus(int fast, double step);
    virtual int JogAxis2Plus(int fast, double step);
    virtual int JogAxis2Minus(int fast, double step);
    virtual int JogAxis3Plus(int fast, double step);
    virtual int JogAxis3Minus(int fast, double step);
    virtual int ReadPosition(AxisPoint& position);
    virtual void GetPosition(AxisPoint&) {}
    virtual int SetVectorProfile(double start, double speed, double acceleration);
    virtual int SetSpeed(double speed);
    virtual int SetVertexSpeed(double speed);
    virtual int SpareB(double, double, double) { return 1; }
    virtual int MoveTo(double x, double y);
    virtual int SpareC(double, double, double) { return 1; }
    virtual int LineTo(double x, double y);

    void SetId(std::int32_t newId) { id = newId; }
    std::int32_t GetId() const override { return id; }
    std::int32_t GetType() const override { return type; }
    const std::string& GetName() const { return name; }
    double GetXPulseLength() const override { return 0.0; }
    double GetYPulseLength() const override { return 0.0; }
    technics::TwoAxisFields GetTwoAxisFields() const override { return {}; }

protected:
    // What the card that drives the axis takes, in pulses; none when no card drives it.
    std::optional<technics::MotionRange> CardPulseRange(std::int16_t axisId) const;
    // Each output that is not -1 to the value, with its id as the command code, each followed by
    // 100 ms for it to settle before anything moves.
    void SwitchOutputsInTurn(std::int16_t firstOutput, std::int16_t secondOutput, std::int32_t value);

    std::int32_t needRevise = 1;
    double handFastSpeed = 50.0;
    double handSlowSpeed = 10.0;
    std::int32_t id = 0;
    std::string name;
    std::int32_t type = 0;
    Machine* machine = nullptr;
    std::int32_t homed = 0;
};

}  // namespace machine
