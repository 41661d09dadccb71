#pragma once
// The instructions of an HPGL plot, each a mnemonic of two letters and the text of its parameters.
//
// A mnemonic's parameters end at ";" or where the next mnemonic (two letters in a row) begins, so
// "PUPA0,0PD100,0;" is PU, PA 0,0 and PD 100,0, and a plot written one instruction a line without
// ";" reads as well. Whatever stands outside an instruction (device-control escapes, stray
// characters) is passed over.
//
// The letters of a text parameter are never taken for mnemonics: a label (LB) runs to its
// terminator (ETX, or the character DT sets), an encoded polyline (PE) to ";", and a quoted string
// inside other parameters to its closing quote. These three mnemonics are known in either case.
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

struct HpglInstruction {
    std::string_view mnemonic;    // two letters, as written
    std::string_view parameters;  // without the ";" that ended them
};

class HpglInstructionReader {
public:
    explicit HpglInstructionReader(std::string_view plot) : plot_(plot) {}

    // The next instruction; false at the end of the plot.
    bool Next(HpglInstruction& instruction);

private:
    static constexpr char kEndOfText = '\x03';

    bool MnemonicAt(size_t at) const;
    // The parameters from the reading position to the first of the stops, which is passed over;
    // to the end of the plot when none comes.
    std::string_view TakeUntil(std::string_view stops);
    // The parameters up to ";" or the next mnemonic, quoted strings passed over whole.
    std::string_view TakeNumbers();
    // DT: the character right after the mnemonic becomes the label terminator (ETX again for ";").
    void SetLabelTerminator();

    std::string_view plot_;
    size_t at_ = 0;
    char labelTerminator_ = kEndOfText;
};

// The parameters' texts between separators: commas, blanks and tabs (any run of them), and before
// a sign that follows a number ("10-20" is 10 and -20). Line ends are no separators: plotters
// ignore them wherever they stand, so "10\n20" is 1020. The tokens view `parameters`, or `joined`
// when the parameters hold line ends (it then holds them without): they last as long as both.
void SplitHpglParameters(std::string_view parameters, std::vector<std::string_view>& tokens, std::string& joined);

}  // namespace kestrix
