#pragma once
// The work table: an X and a Y axis that carry the laser head, with settings in "TWOAXIS_<id>"
// and factory values in "TWOAXIS_DEFAULT". Lengths are millimetres; the commanded position is
// kept in pulses (a length divided by its pulse length, truncated toward zero).
//
// Optionally the card's X axis is switched by relay output 5 between two X carriages; the second
// carriage has a pulse length of its own and its head sits a fixed Y offset from the first. The
// card's X register then always holds the active carriage's position, and its Y register the
// position of the active head (the first head's Y plus the offset while the second is active).
//
// The logic origin is visited at the travel speed, and the visit returns once the move is done.
// Targets are clamped to the table once homed. A stop seen by any wait of a datum run ends the
// run there: nothing moves afterwards, the positions are reset to the datum values and the machine
// is left idle. The table counts as homed only when the cards of both axes are open and the run
// ended. A pulse length that is not a positive number keeps its default.
//
// The stored position is kept in the scaled form its callers hand in (x × 2.8, y × 2.3 of the
// millimetre position) and is given back, and visited, in millimetres.
//
// Speeds are millimetres per second along the move whatever its direction: where the X and Y
// pulse lengths differ, the profile sent for a move is scaled by its speed factor
// (PathSpeedFactors.h). A move sends the profile again when its own factor differs from the one in
// force; a caller that sends a continuous path holds the factors of its stretches instead.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/machine/cards/HardwareList.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/PathSpeedFactors.h"
#include "app/technics/records/OutputRecords.h"

namespace machine {

// Callers hand the stored position in as these multiples of its millimetres.
inline constexpr double kStoredXScale = 2.8;
inline constexpr double kStoredYScale = 2.3;

class TwoAxisCoordSystem : public CoordSystem {
public:
    static constexpr const char* kTypeName = "TWOAXIS";
    // The output that switches the X axis between the two carriages.
    static constexpr std::int16_t kCarriageRelayOutput = 5;

    TwoAxisCoordSystem();
    static std::unique_ptr<CoordSystem> Make();

    int Init(Machine* owner) override;
    int Start() override;
    void ReadSettings() override;
    void LoadDefaults() override;
    void WriteSettings() override;
    int Activate() override;
    int Deactivate() override;
    int ClampToTable(AxisPoint& point) override;
    int GetTableRange(double* firstRange, double* secondRange, int unused) override;
    double GetOverlapLength() const override { return overlapLength; }
    int GoHome(int mode) override;
    void GoLogicOrigin() override;
    void SetLogicOrigin(const AxisPoint& point) override;
    void GetLogicOrigin(AxisPoint& point) override;
    int IsHomed() override { return homed; }
    int JogAxis1Plus(int fast, double step) override;
    int JogAxis1Minus(int fast, double step) override;
    int JogAxis2Plus(int fast, double step) override;
    int JogAxis2Minus(int fast, double step) override;
    int ReadPosition(AxisPoint& position) override;
    void GetPosition(AxisPoint& position) override;
    int SetVectorProfile(double start, double speed, double acceleration) override;
    int SetSpeed(double speed) override;
    int SetVertexSpeed(double speed) override;
    int MoveTo(double x, double y) override;
    int LineTo(double x, double y) override;
    // Kept so that the operation list matches the card-level systems; they do nothing.
    virtual int SpareD(double, double) { return 1; }
    virtual int SpareE(double, double, double, double, double, double) { return 1; }

    double GetXPulseLength() const override;
    double GetYPulseLength() const override { return yPulseLength; }
    technics::TwoAxisFields GetTwoAxisFields() const override;
    std::optional<technics::MotionRange> GetMotionRange() const override;
    // The same for an X pulse of that length (a page's before it is stored).
    std::optional<technics::MotionRange> MotionRangeFor(double xPulseLength) const;

    void SetYPulseLength(double value) { yPulseLength = value; }
    std::int32_t GetXPulses() const;
    void SetXPulses(std::int32_t pulses);
    std::int32_t GetYPulses() const;
    void SetYPulses(std::int32_t pulses);
    // Makes carriage 0 or 1 active, parking the current one at its end first when asked. 0 when a
    // stop ended it (before the relay switched), else 1; other indexes are refused with 0.
    int SelectXCarriage(std::int16_t index, bool park);
    std::int16_t ActiveXCarriage() const { return activeCarriage; }
    // Single-axis profile of the X axis (mm/s, mm/s²).
    int SetXProfile(double start, double speed, double acceleration);
    // The factor each target (mm) of a path from the commanded position is to run at.
    std::vector<double> PathSpeedFactors(const std::vector<std::array<double, 2>>& targets) const;
    // Profiles sent from now on are scaled by the factor, and moves leave it as it is, until
    // ReleaseSpeedFactor. The profile is not sent again: the caller sends the one it wants.
    void HoldSpeedFactor(double factor) { heldFactor_ = factor; }
    void ReleaseSpeedFactor() { heldFactor_.reset(); }
    // A raster pass of the X axis to x: the points' x values become whole pulses in place. The
    // card takes the line first; one it refuses (below 0) is answered at once, and the axis
    // stays. Otherwise the move's answer.
    int ScanX(double x, std::vector<technics::ScanPoint>& points);

    // What the settings give, for the program writer and the settings page.
    double ConstantSpeed() const { return constantSpeed; }
    double HandFastSpeed() const { return handFastSpeed; }
    double HandSlowSpeed() const { return handSlowSpeed; }
    double StartSpeed() const { return startSpeed; }
    double WorkAcc() const { return workAcc; }
    double SpaceSpeed() const { return spaceSpeed; }
    std::int32_t NeedRevise() const { return needRevise; }

    const AxisSettings& XAxis() const { return x_; }
    const AxisSettings& YAxis() const { return y_; }

    // What its settings page edits: the speeds, the first carriage's X pulse length, Y's, both
    // axes and the laser spacing.
    struct PageFields : technics::TwoAxisSpeeds {
        double oneAxisOnePulseMoveLength = 0.0;
        double twoAxisOnePulseMoveLength = 0.0;
        AxisSettings x;
        AxisSettings y;
        double oneAxisOverLapLength = 0.0;
        std::int32_t needRevise = 0;
    };
    PageFields GetPageFields() const;
    void SetPageFields(const PageFields& fields);

private:
    struct SettingKey;
    std::vector<SettingKey> SettingKeys();
    void ReadFrom(const std::string& section, bool factory);
    technics::TwoAxisSpeeds Speeds() const;
    void SetSpeeds(const technics::TwoAxisSpeeds& speeds);
    int Pulses(double length, double pulseLength) const;
    // A vector profile asked for (mm/s, mm/s²), sent scaled by the factor.
    struct VectorProfile {
        double start = 0.0, speed = 0.0, acceleration = 0.0;
    };
    int SendVectorProfile(const VectorProfile& profile, double factor);
    PulseLengths CurrentPulseLengths() const { return {GetXPulseLength(), yPulseLength}; }
    int XPulses(double length) const { return Pulses(length, GetXPulseLength()); }
    int YPulses(double length) const { return Pulses(length, yPulseLength); }
    int SecondHeadYPulses() const;
    // The second carriage's datum point: the table end opposite the first carriage's.
    int SecondCarriageDatumPulses() const;
    // Both carriages and Y at their datum values, loaded into the registers.
    void ResetPositions();
    using Line2 = int (HardwareList::*)(std::int16_t, int, std::int16_t, int);
    int MoveBoth(Line2 move, double x, double y);
    int JogX(int fast, double step);
    int JogY(int fast, double step);
    double JogSpeed(int fast) const;
    // The datum run; each returns false when a wait answered 0.
    bool RunDatum(int mode);
    bool HomeAxis(std::int16_t axis, const AxisSettings& settings, std::int16_t direction, double pulseLength,
                  bool yAxis);
    bool HomeSecondCarriage();
    bool ParkCurrentCarriage();
    bool CardsOpen() const;
    std::int16_t XAxisId() const { return xAxisId; }
    std::int16_t YAxisId() const { return yAxisId; }

    std::int16_t outputId1 = -1;
    std::int16_t outputId2 = -1;
    std::int16_t xAxisId = 0;
    std::int16_t yAxisId = 1;
    double xPulseLength = 0.00484375;
    double yPulseLength = 0.00484375;
    double overlapLength = 0.0;
    AxisSettings x_;
    AxisSettings y_;
    double startSpeed = 10.0;
    double workAcc = 1200.0;
    double workAcc2 = 1200.0;
    double spaceSpeed = 300.0;
    double constantSpeed = 10.0;
    double parkStartSpeedScale = 1.0;
    double parkAccScale = 1.0;
    double parkSpeedScale = 1.0;
    AxisPoint storedPosition{NO_LOGIC_ORIGIN, NO_LOGIC_ORIGIN, 0.0};
    std::int32_t xPulses = 0;
    std::int32_t yPulses = 0;
    std::int32_t secondXPulses = 0;
    std::int32_t twoXMode = 0;
    std::int16_t activeCarriage = 0;
    double secondHeadYOffset = 18.0;
    double secondXPulseLength = 0.006232;
    double keepOutLength = 70.0;
    // The last vector profile asked for, and the factor it went to the card with.
    std::optional<VectorProfile> askedProfile_;
    double sentFactor_ = 1.0;
    std::optional<double> heldFactor_;
};

}  // namespace machine
