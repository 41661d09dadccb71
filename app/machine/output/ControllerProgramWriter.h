#pragma once
// Writes the command text of a stand-alone controller program: the configuration (type 2: the
// card's settings, the main two-axis system and the optional third axis as numbered parameters and
// motion subroutines) or the current work (type 1, whose lines the machine-side application
// writes through the work-program hook).
//
// Every line starts with its line break, stored as CR LF: the file begins with an empty line and
// ends without a line break. Lengths, speeds and accelerations become pulses of their axis,
// truncated toward zero.
//
// Write gives 1 for a written file and 0 otherwise, leaving no file behind: when it cannot be
// created or written, when the work-program hook is missing (with a message) or refuses the work
// (it has told the operator why), or when a configuration is asked for without a two-axis main
// system.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "shell/settings/TextFile.h"

namespace machine {

class Machine;
class OneAxisCoordSystem;
class TwoAxisCoordSystem;

// Writes the lines of the current work's program into the open file: 1 when written, 0 when the
// work cannot go to the controller (the hook has told the operator why).
using WorkProgramHook = std::function<int(shell::TextFile& file)>;
// Installed by the machine-side application; an empty hook removes it.
void SetWorkProgramHook(WorkProgramHook hook);

class ControllerProgramWriter {
public:
    static constexpr std::int32_t kWorkProgram = 1;
    static constexpr std::int32_t kConfigurationProgram = 2;

    // Takes the main system and the third axis (the machine's second system, when it is a one-axis
    // one) from the machine as it stands.
    explicit ControllerProgramWriter(Machine& machine);

    void SetProgramType(std::int32_t type) { programType_ = type; }
    std::int32_t GetProgramType() const { return programType_; }

    int Write(const std::filesystem::path& path);

private:
    struct CardSettings;
    bool WriteProgram(shell::TextFile& file);
    void WriteHeader(shell::TextFile& file) const;
    void WriteParameterBlock(shell::TextFile& file, const CardSettings& card) const;
    void WriteServoLines(shell::TextFile& file) const;
    void WriteMotionBlock(shell::TextFile& file) const;
    void WriteThirdAxisJog(shell::TextFile& file) const;
    void WriteThirdAxisDatum(shell::TextFile& file) const;
    int XPulses(double length) const;
    int YPulses(double length) const;
    int ZPulses(double length) const;

    std::int32_t programType_ = 0;
    TwoAxisCoordSystem* main_ = nullptr;
    OneAxisCoordSystem* thirdAxis_ = nullptr;
};

}  // namespace machine
