/*
 * Builds the command text in one pass: Write checks that the program type can be served and opens
 * the file, then WriteProgram puts down the header and either the hook's lines or the
 * configuration between two SYS001 lines. The constructor looks up the coordinate systems once,
 * but their values are read only while writing, so the systems must outlive the writer. One
 * work-program hook serves every writer and must be installed before a work program is written.
 * Any type other than the two known ones yields the header alone.
 */
#include "app/machine/output/ControllerProgramWriter.h"

#include <array>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/shell/commandtext/CommandTextWriters.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

// The card whose settings the controller takes over.
constexpr const char* kCardSection = "Step40Card_0";
constexpr const char* kBacklashSection = "TECHNICS_ORVANE";
constexpr const char* kFileNameLine = "FNM,Test.ext";
constexpr const char* kSystemBlock = "SYS001";

// Without a third axis the controller gets fixed Z values.
constexpr int kFixedZTravel = 2612244;
// The fixed travel is 10000 mm at this scale: 10000 * 261.2244897959184 is 2612244.9, cut to
// 2612244.
constexpr double kFixedZPulsesPerMillimetre = 261.2244897959184;
// Same order as the jog line of a real third axis: axis number 3, start, fast and slow speed,
// acceleration, jog length. The last is kPanelZJogLength at the fixed scale: 3 * 261.22 is 783.67,
// cut to 783.
constexpr std::array<std::int32_t, 6> kFixedZJog{3, 1306, 13061, 5224, 78367, 783};
// Must keep the order WriteThirdAxisDatum uses for a real axis, since the values carry no names:
// start speed, datum speed, acceleration, direction, second speed, fast speed, acceleration,
// offset length and a closing 0.
constexpr std::array<std::int32_t, 9> kFixedZDatum{1306, 5224, 78367, 1, 522, 13061, 78367, 0, 0};
// Lengths the motion subroutines carry: X and Y, then Z.
constexpr double kPanelJogLength = 5.0;
constexpr double kPanelZJogLength = 3.0;
// The Z datum's second speed is a fifth of the axis's start speed.
constexpr double kZBackOffSpeedScale = 0.2;
// The controller takes powers in hundredths of a percent, and the servo's analogue limit in steps
// of 1/327.6 of its range.
constexpr std::int32_t kHundredthsPerPercent = 100;
constexpr double kAnalogueLimitScale = 327.6;

// The hook is a local static, built on first use, so it can be installed even while other files'
// static objects are still being initialised.
WorkProgramHook& WorkProgram() {
    static WorkProgramHook hook;
    return hook;
}

// The card's settings keys with the defaults the card itself writes.
double ReadCardDouble(const char* key, const char* defaultText) {
    return ReadDoubleSetting(kCardSection, key, defaultText);
}

// A line of reals, each "%f".
void WriteRealsLine(shell::TextFile& file, const char* word, std::initializer_list<double> values) {
    std::string line = word;
    for (const double value : values) line += "," + shell::FormatFixed(value, 6);
    orvane::WriteCommandLine(file, line);
}

}  // namespace

void SetWorkProgramHook(WorkProgramHook hook) { WorkProgram() = std::move(hook); }

// Creating the object is what reads the settings, through the member initialisers. WriteProgram
// makes a new one for each configuration, so changed settings are picked up without a new writer.
struct ControllerProgramWriter::CardSettings {
    std::int16_t laserPowerMode = ReadShortSetting(kCardSection, "LaserPowerMode", "1");
    std::int32_t laserDefaultPulse = ReadIntSetting(kCardSection, "LaserDefaultPulse", "20000");
    std::int16_t validLimitLevel = ReadShortSetting(kCardSection, "ValidLimitLevel", "0");
    std::int32_t laserLowerPulse = ReadIntSetting(kCardSection, "LaserLowerPulse", "0");
    std::int32_t laserLowerPower = ReadIntSetting(kCardSection, "LaserLowerPower", "0");
    double laserPowerRepairPower = ReadCardDouble("LaserPowerRepairPower", "0");
    std::int32_t zMoveType = 0;
};

ControllerProgramWriter::ControllerProgramWriter(Machine& machine) {
    auto& systems = machine.CoordSystems();
    // A failed cast leaves a null pointer, which the rest relies on: without main_ Write refuses a
    // configuration, and without thirdAxis_ the fixed Z values are sent.
    main_ = dynamic_cast<TwoAxisCoordSystem*>(systems.GetMainCoordSystem());
    if (systems.Count() >= 2) thirdAxis_ = dynamic_cast<OneAxisCoordSystem*>(systems.At(1));
}

int ControllerProgramWriter::Write(const std::filesystem::path& path) {
    // Both refusals come before the file is opened, because opening it for writing would already
    // create or replace it.
    if (programType_ == kWorkProgram && !WorkProgram()) {
        ShowMachineMessage(kNoWorkProgramText);
        return 0;
    }
    // XPulses, YPulses and the block writers use main_ without checking it, so this test is what
    // keeps them from a null pointer.
    if (programType_ == kConfigurationProgram && !main_) return 0;
    shell::TextFile file;
    if (!file.Open(path, shell::TextFile::Mode::Write)) return 0;
    bool written = false;
    try {
        written = WriteProgram(file);
        // Close belongs inside the try: an exception from it must count as a failed write even
        // though WriteProgram had already answered true.
        file.Close();
    } catch (const std::exception&) {
        written = false;
    }
    if (written) return 1;
    // A half-written program must never reach the controller.
    file = shell::TextFile();  // closes it when the write failed before Close
    // With an error_code, remove reports a failed deletion without throwing, so the answer stays 0
    // in that case too.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}

bool ControllerProgramWriter::WriteProgram(shell::TextFile& file) {
    WriteHeader(file);
    // The header is already in the file when the hook runs; if the hook refuses with 0, the false
    // returned here makes Write delete that file.
    if (programType_ == kWorkProgram) return WorkProgram()(file) != 0;
    if (programType_ == kConfigurationProgram) {
        CardSettings card;
        // Read only with a third axis, since WriteParameterBlock looks at the value in no other
        // case.
        if (thirdAxis_) card.zMoveType = ReadIntSetting(kCardSection, "ZMoveType", "0");
        orvane::WriteCommandLine(file, kSystemBlock);
        WriteParameterBlock(file, card);
        WriteMotionBlock(file);
        orvane::WriteCommandLine(file, kSystemBlock);
    }
    return true;
}

// Also used for speeds and accelerations, which scale like lengths. With 0.003 per pulse, a length
// of 5 is 1666.67 pulses and becomes 1666.
int ControllerProgramWriter::XPulses(double length) const { return LengthToPulses(length, main_->GetXPulseLength()); }
int ControllerProgramWriter::YPulses(double length) const { return LengthToPulses(length, main_->GetYPulseLength()); }
// Callers must have checked thirdAxis_ first.
int ControllerProgramWriter::ZPulses(double length) const {
    return LengthToPulses(length, thirdAxis_->GetSettings().pulseLength);
}

void ControllerProgramWriter::WriteHeader(shell::TextFile& file) const {
    orvane::WriteCommandLine4(file, "VER", 1, 0, 0, 0);
    orvane::WriteCommandLine(file, kFileNameLine);
    orvane::WriteCommandLine3(file, "FLG", 0, 0, 0);
    orvane::WriteCommandLine1(file, "TYP", programType_);
    orvane::WriteCommandLine(file, "");
}

void ControllerProgramWriter::WriteParameterBlock(shell::TextFile& file, const CardSettings& card) const {
    // The fixed values stand unless a third axis replaces all three together, so travel and scale
    // stay in the same pulse unit.
    int zTravelStart = -kFixedZTravel;
    int zTravelEnd = kFixedZTravel;
    double zScale = kFixedZPulsesPerMillimetre;
    if (thirdAxis_) {
        const auto z = thirdAxis_->GetSettings();
        zTravelEnd = ZPulses(z.tableLength);
        // Move type 0 lets the axis travel to both sides of zero: a length of 100 at 0.5 per pulse
        // gives -200 to 200. Any other type gives 0 to 200.
        zTravelStart = card.zMoveType == 0 ? LengthToPulses(-z.tableLength, z.pulseLength) : 0;
        zScale = 1.0 / z.pulseLength;
    }
    const auto& x = main_->XAxis();
    const auto& y = main_->YAxis();
    orvane::WriteCommandLine1(file, "SET001", card.laserPowerMode);
    orvane::WriteCommandLine1(file, "SET002", card.laserDefaultPulse);
    orvane::WriteCommandLine1(file, "SET003", 4);
    orvane::WriteCommandLine1(file, "SET004", 3);
    orvane::WriteCommandLine1(file, "SET005", 2);
    orvane::WriteCommandLine1(file, "SET006", 0);
    orvane::WriteCommandLine1(file, "SET007", XPulses(x.tableLength));
    orvane::WriteCommandLine1(file, "SET008", YPulses(y.tableLength));
    orvane::WriteCommandLine1(file, "SET009", 0);
    orvane::WriteCommandLine1(file, "SET010", zTravelStart);
    orvane::WriteCommandLine1(file, "SET011", zTravelEnd);
    orvane::WriteCommandLine1(file, "SET012", card.validLimitLevel);
    orvane::WriteCommandLine1(file, "SET013", main_->NeedRevise());
    // Each value follows its axis number, 1 for X and 2 for Y; SET015 adds 3 for Z. The backlash
    // lengths come from their own section, not the card's.
    orvane::WriteCommandLine4(file, "SET014", 1,
                              XPulses(ReadDoubleSetting(kBacklashSection, "OrvaneOneAxisBackLashLength", "0")), 2,
                              YPulses(ReadDoubleSetting(kBacklashSection, "OrvaneTwoAxisBackLashLength", "0")));
    // Sends pulses per unit of length, the reciprocal of the pulse length: 0.5 per pulse gives 2.
    // A pulse length must therefore not be 0.
    orvane::WriteCommandLineIntReal3(file, "SET015", 1, 1.0 / main_->GetXPulseLength(), 2,
                                     1.0 / main_->GetYPulseLength(), 3, zScale);
    orvane::WriteCommandLine1(file, "SET016", card.laserLowerPulse);
    orvane::WriteCommandLine1(file, "SET017", card.laserLowerPower * kHundredthsPerPercent);
    orvane::WriteCommandLine1(file, "SET018", 0);
    // Directions are reduced to 1 or 0 here, while SUB602 carries them as stored. The repair power
    // loses what is below a hundredth: 0.129 gives 12.9 and is sent as 12.
    orvane::WriteCommandLine3(
        file, "SET019", x.originDirector == 1 ? 1 : 0, y.originDirector == 1 ? 1 : 0,
        static_cast<std::int32_t>(std::trunc(card.laserPowerRepairPower * kHundredthsPerPercent)));
    WriteServoLines(file);
}

// The servo drive's tuning, as the card's settings hold it, Y before X.
void ControllerProgramWriter::WriteServoLines(shell::TextFile& file) const {
    WriteRealsLine(file, "SET020",
                   {ReadCardDouble("YEncodeRate", "10000.000000"), ReadCardDouble("YSpdIncrease", "300.000000"),
                    ReadCardDouble("XEncodeRate", "10000.000000"), ReadCardDouble("XSpdIncrease", "300.000000")});
    WriteRealsLine(file, "SET021",
                   {ReadCardDouble("YScaleCtrl", "5.000000"), ReadCardDouble("YIntegralCtrl", "0.011500"),
                    ReadCardDouble("YDiffCtrl", "0.002875"), ReadCardDouble("XScaleCtrl", "5.000000"),
                    ReadCardDouble("XIntegralCtrl", "0.011500"), ReadCardDouble("XDiffCtrl", "0.002875")});
    WriteRealsLine(file, "SET022", {ReadCardDouble("YIntegralUpLev", "100"), ReadCardDouble("XIntegralUpLev", "100")});
    WriteRealsLine(file, "SET023", {ReadCardDouble("YZero", "0.0"), ReadCardDouble("XZero", "0.0")});
    WriteRealsLine(file, "SET024",
                   {ReadCardDouble("YScaleCtrlii", "5.000000"), ReadCardDouble("XScaleCtrlii", "5.000000")});
    // The limits are factors of the full scale, so the default 1.0 is sent as 327.600000.
    WriteRealsLine(
        file, "SET025",
        {ReadCardDouble("DaLimY", "1.0") * kAnalogueLimitScale, ReadCardDouble("DaLimX", "1.0") * kAnalogueLimitScale});
}

// The panel's jogs of the three axes, the table's datum and the lift's datum. Every speed of the
// table, the Y axis's included, is in X pulses; only lengths along Y are in Y pulses.
void ControllerProgramWriter::WriteMotionBlock(shell::TextFile& file) const {
    orvane::WriteCommandLine(file, "");
    const int constant = XPulses(main_->ConstantSpeed());
    const int fast = XPulses(main_->HandFastSpeed());
    const int slow = XPulses(main_->HandSlowSpeed());
    const int acceleration = XPulses(main_->WorkAcc());
    orvane::WriteCommandLine6(file, "SUB601", 1, constant, fast, slow, acceleration, XPulses(kPanelJogLength));
    // Only the jog length differs from the X line: at 0.5 per X pulse and 0.25 per Y pulse, 5
    // becomes 10 there and 20 here.
    orvane::WriteCommandLine6(file, "SUB601", 2, constant, fast, slow, acceleration, YPulses(kPanelJogLength));
    WriteThirdAxisJog(file);
    const auto& x = main_->XAxis();
    const auto& y = main_->YAxis();
    const int start = XPulses(main_->StartSpeed());
    // The values are told apart by position alone: start speed, datum speed and acceleration for
    // X, the same for Y, both directions, the three values of the quick move, then the offsets and
    // datum positions, X before Y.
    orvane::WriteCommandLine15(
        file, "SUB602",
        {start, XPulses(x.goOriginSpeed), acceleration, start, XPulses(y.goOriginSpeed), acceleration, x.originDirector,
         y.originDirector, start, XPulses(main_->SpaceSpeed()), acceleration, XPulses(x.originOffsetLen),
         YPulses(y.originOffsetLen), XPulses(x.originPosition), YPulses(y.originPosition)});
    WriteThirdAxisDatum(file);
}

void ControllerProgramWriter::WriteThirdAxisJog(shell::TextFile& file) const {
    if (!thirdAxis_) {
        const auto& v = kFixedZJog;
        orvane::WriteCommandLine6(file, "SUB601", v[0], v[1], v[2], v[3], v[4], v[5]);
        return;
    }
    const auto z = thirdAxis_->GetSettings();
    orvane::WriteCommandLine6(file, "SUB601", 3, ZPulses(z.startSpeed), ZPulses(z.handFastSpeed),
                              ZPulses(z.handSlowSpeed), ZPulses(z.workAcc), ZPulses(kPanelZJogLength));
}

void ControllerProgramWriter::WriteThirdAxisDatum(shell::TextFile& file) const {
    if (!thirdAxis_) {
        orvane::WriteCommandLine9(file, "SUB611", kFixedZDatum);
        return;
    }
    const auto z = thirdAxis_->GetSettings();
    // Unlike the table, the lift has its speeds in its own pulses. The second speed is scaled
    // before conversion, so a start speed of 10 gives the pulses of 2.
    orvane::WriteCommandLine9(file, "SUB611",
                              {ZPulses(z.startSpeed), ZPulses(z.goOriginSpeed), ZPulses(z.workAcc), z.originDirector,
                               ZPulses(kZBackOffSpeedScale * z.startSpeed), ZPulses(z.handFastSpeed),
                               ZPulses(z.workAcc), ZPulses(z.originOffsetLen), 0});
}

}  // namespace machine
