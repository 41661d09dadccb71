/*
 * Writes a parameter set as the controller's text file: a fixed head, the numbered SET lines, then
 * the SUB lines for motion. Create empties the file and writes the head; Finish must follow on the
 * same object to add the body and close. Lengths and speeds are multiplied by an axis's pulses per
 * millimetre and cut to whole pulses by T. Line joins the fields with commas and no names, so
 * their order is the format.
 */
#include "tools/Pellow/CSysetWriter.h"

#include <cmath>
#include <limits>
#include <vector>

#include "shell/settings/NumberText.h"

namespace pellow {
namespace {

constexpr const char* kSysetLineEnd = "\r\n";
constexpr const char* kHead = "\r\nVER,1,0,0,0\r\nFNM,Test.ext\r\nFLG,0,0,0\r\nTYP,2\r\n\r\n";
constexpr int kRealDecimals = 7;
constexpr double kPercent = 100.0;
constexpr double kDaCounts = 3276.7;  // the converter's counts per volt of overdrive
constexpr double kHomeBackOff = 5.0;  // millimetres the table axes leave the switch after homing
constexpr double kFeederBackOff = 3.0;
constexpr double kFeederSlowStart = 2.0;

// The product in double precision, truncated toward zero (and held to the 32-bit range).
int32_t T(double value) {
    // NaN has to be caught first: fmin would drop it and return the limit, giving 2147483647
    // instead of 0. Otherwise 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647; casting a
    // double beyond the 32-bit range would be undefined.
    if (!(value == value)) return 0;
    const double limit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::fmax(-limit - 1, std::fmin(limit, value))));
}

// One line: the tag, then each field after a comma.
class Line {
public:
    explicit Line(const char* tag) : text_(tag) {}
    Line& Int(int32_t value) {
        text_ += "," + std::to_string(value);
        return *this;
    }
    Line& Real(double value) {
        text_ += "," + shell::FormatFixed(value, kRealDecimals);
        return *this;
    }
    std::string Done() const { return text_ + kSysetLineEnd; }

private:
    std::string text_;
};

int32_t LaserMode(int32_t powerMode) {
    switch (powerMode) {
    case 1:
        return 0;  // analogue
    case 2:
        return 4;  // two channels
    default:
        return 3;  // PWM
    }
}

// The flying optics' corner as the two flags the controller takes.
std::pair<int32_t, int32_t> OpticsCorner(int32_t position) {
    // The index follows the list in the machine settings: right top, left top, left bottom, right
    // bottom. The first flag is 1 on the right and the second is 1 at the top, so index 1 gives
    // 0,1. An index outside 1 to 3 counts as right top.
    switch (position) {
    case 1:
        return {0, 1};
    case 2:
        return {0, 0};
    case 3:
        return {1, 0};
    default:
        return {1, 1};
    }
}

std::string SettingLines(const SysParams& p) {
    const double px = p.Real("XPulsePmm"), py = p.Real("YPulsePmm"), pz = p.Real("ZPulsePmm");
    // Half the Z range, sent below with both signs. The cut to whole pulses comes before the
    // halving: 50.5 mm at 10 pulses per mm are 505 pulses, so the lines carry 252 and -252.
    const int32_t h = T(p.Real("ZAxisRange") * pz) / 2;
    const auto [cornerA, cornerB] = OpticsCorner(p.Int("LaserOutPos"));
    std::string text = "SYS001\r\n";
    text += Line("SET001").Int(LaserMode(p.Int("PowerMode"))).Done();
    text += Line("SET002").Int(p.Int("PWMFreq")).Done();
    text += "SET003,4\r\nSET004,3\r\nSET005,2\r\nSET006,0\r\n";
    text += Line("SET007").Int(T(p.Real("XAxisRange") * px)).Done();
    text += Line("SET008").Int(T(p.Real("YAxisRange") * py)).Done();
    text += "SET009,0\r\n";
    text += Line("SET010").Int(h).Done();
    text += Line("SET011").Int(-h).Done();
    text += Line("SET012").Int(p.Int("LevelIn")).Done();
    text += Line("SET013").Int(p.Int("XYOrgFlag")).Done();
    text += Line("SET014").Int(1).Int(T(p.Real("XBackLash") * px)).Int(2).Int(T(p.Real("YBackLash") * py)).Done();
    text += Line("SET015").Int(1).Real(px).Int(2).Real(py).Int(3).Real(pz).Done();
    text += Line("SET016").Int(p.Int("PWM2Freq")).Done();
    // Scaled before the cut, so a power of 0.5 is sent as 50 and not as 0.
    text += Line("SET017").Int(T(p.Real("PWM2Pow") * kPercent)).Done();
    text += "SET018,0\r\n";
    text += Line("SET019").Int(cornerA).Int(cornerB).Int(T(p.Real("PowerCompensate") * kPercent)).Done();
    // From here to SET025 the Y values stand before the X values, the reverse of SET014 and
    // SET015. Swapping them would give each axis the other's settings.
    text += Line("SET020")
                .Int(T(p.Real("YEncodeRate")))
                .Real(p.Real("YSpdIncrease"))
                .Int(T(p.Real("XEncodeRate")))
                .Real(p.Real("XSpdIncrease"))
                .Done();
    text += Line("SET021")
                .Real(p.Real("YScaleCtrl"))
                .Real(p.Real("YIntegralCtrl"))
                .Real(p.Real("YDiffCtrl"))
                .Real(p.Real("XScaleCtrl"))
                .Real(p.Real("XIntegralCtrl"))
                .Real(p.Real("XDiffCtrl"))
                .Done();
    text += Line("SET022").Int(T(p.Real("YIntegralUpLev"))).Int(T(p.Real("XIntegralUpLev"))).Done();
    text += Line("SET023").Int(T(p.Real("YZero"))).Int(T(p.Real("XZero"))).Done();
    text += Line("SET024").Real(p.Real("YScaleCtrlii")).Real(p.Real("XScaleCtrlii")).Done();
    text += Line("SET025").Int(T(p.Real("DaLimY") * kDaCounts)).Int(T(p.Real("DaLimX") * kDaCounts)).Done();
    text += Line("SET026").Int(p.Int("PowOnSave")).Done();
    text += Line("SET027").Int(p.Int("PulseMode")).Int(p.Int("PulseLogic")).Done();
    text += Line("SET028").Int(p.Int("PowerDownSave")).Int(p.Int("Savetime")).Done();
    return text;
}

// The speeds of one axis: start, fast and slow manual, acceleration, jerk, scaled by `scale`,
// then the back-off in pulses of the axis itself.
Line AxisSpeeds(const SysParams& p, int axis, const char* prefix, double scale, double backOffPulses) {
    // The prefix picks the keys: "Xy" and "HspF" make "XyHspF". Axes 1 and 2 read the same Xy keys
    // with the same scale, so their lines differ in the axis number and the back-off.
    const std::string k(prefix);
    return Line("SUB601")
        .Int(axis)
        .Int(T(p.Real(k + "StartSpd") * scale))
        .Int(T(p.Real(k + "HspF") * scale))
        .Int(T(p.Real(k + "HspL") * scale))
        .Int(T(p.Real(k + "Acc") * scale))
        .Int(T(p.Real(k + "JAcc") * scale))
        .Int(T(backOffPulses));
}

// The Y axis takes the X axis's pulses per millimetre for its speeds, as the controller expects.
std::string MotionLines(const SysParams& p) {
    const double px = p.Real("XPulsePmm"), py = p.Real("YPulsePmm"), pz = p.Real("ZPulsePmm");
    const int32_t s = T(p.Real("XyStartSpd") * px), o = T(p.Real("XyOrgSpd") * px), a = T(p.Real("XyAcc") * px),
                  j = T(p.Real("XyJAcc") * px), m = T(p.Real("XyMoveSpd") * px);
    // Direction 0 sends 0 and any other value the whole axis range: 600 mm at 80 pulses per mm
    // give 48000. Y uses its own py here, unlike its speeds.
    const int32_t ox = p.Int("XOrgDir") == 0 ? 0 : T(p.Real("XAxisRange") * px);
    const int32_t oy = p.Int("YOrgDir") == 0 ? 0 : T(p.Real("YAxisRange") * py);
    const int32_t zs = T(p.Real("ZStartSpd") * pz), zo = T(p.Real("ZOrgSpd") * pz), za = T(p.Real("ZAcc") * pz),
                  zj = T(p.Real("ZJAcc") * pz);
    std::string text = kSysetLineEnd;
    text += AxisSpeeds(p, 1, "Xy", px, kHomeBackOff * px).Done();
    text += AxisSpeeds(p, 2, "Xy", px, kHomeBackOff * py).Done();
    text += AxisSpeeds(p, 3, "Z", pz, kFeederBackOff * pz).Done();
    Line homing("SUB602");
    // The 18 fields are positional: start speed, homing speed, acceleration and jerk for X and
    // again for Y, the two directions, the same four with the travel speed in place of homing, the
    // two back-offs, then ox and oy.
    for (const int32_t value : {s, o, a, j, s, o, a, j, p.Int("XOrgDir"), p.Int("YOrgDir"), s, m, a, j,
                                T(kHomeBackOff * px), T(kHomeBackOff * py), ox, oy})
        homing.Int(value);
    text += homing.Done();
    Line feeder("SUB611");
    for (const int32_t value :
         {zs, zo, za, zj, p.Int("ZOrgDir"), zs, T(p.Real("ZHspF") * pz), za, zj, T(kFeederSlowStart * pz), 0})
        feeder.Int(value);
    text += feeder.Done();
    return text + "SYS001";
}

}  // namespace

std::string SysetBody(const SysParams& params) { return SettingLines(params) + MotionLines(params); }

bool CSysetWriter::Create(const std::filesystem::path& path) {
    path_ = path;
    file_.open(path, std::ios::binary | std::ios::trunc);
    file_ << kHead;
    return static_cast<bool>(file_);
}

// Stream errors stick, so a failed write of the head or body still shows after the close. The
// close flushes and can fail itself, which a test before it would miss.
bool CSysetWriter::Finish(const SysParams& params) {
    file_ << SysetBody(params);
    file_.close();
    return !file_.fail();
}

}  // namespace pellow
