/*
 * Cuts plot text into instructions and parameter text into tokens, handing out views instead of
 * copies. Next skips to two letters in a row, then lets the mnemonic decide how its parameters
 * end. Each step leaves the reading position just past what it took, and a label terminator set by
 * DT stays in force for later labels.
 */
#include "commands/formats/hpgl/HpglInstructions.h"

namespace kestrix {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The mnemonic in either case.
bool Is(std::string_view mnemonic, std::string_view upper) {
    // Needs at least two characters in both views; Next passes a mnemonic only after MnemonicAt
    // has found both letters.
    return Upper(mnemonic[0]) == upper[0] && Upper(mnemonic[1]) == upper[1];
}

}  // namespace

bool HpglInstructionReader::MnemonicAt(size_t at) const {
    return at + 1 < plot_.size() && IsLetter(plot_[at]) && IsLetter(plot_[at + 1]);
}

bool HpglInstructionReader::Next(HpglInstruction& instruction) {
    while (at_ < plot_.size() && !MnemonicAt(at_)) ++at_;
    if (at_ >= plot_.size()) return false;
    instruction.mnemonic = plot_.substr(at_, 2);
    at_ += 2;
    if (Is(instruction.mnemonic, "LB")) {
        instruction.parameters = TakeUntil(std::string_view(&labelTerminator_, 1));
    } else if (Is(instruction.mnemonic, "PE")) {
        instruction.parameters = TakeUntil(";");
    } else {
        // Must run before TakeNumbers: the terminator may be a letter or a quote, which would
        // otherwise be taken for a mnemonic or open a string.
        if (Is(instruction.mnemonic, "DT")) SetLabelTerminator();
        instruction.parameters = TakeNumbers();
    }
    return true;
}

std::string_view HpglInstructionReader::TakeUntil(std::string_view stops) {
    const size_t start = at_;
    const size_t end = plot_.find_first_of(stops, at_);
    at_ = end == std::string_view::npos ? plot_.size() : end + 1;
    return plot_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view HpglInstructionReader::TakeNumbers() {
    const size_t start = at_;
    while (at_ < plot_.size()) {
        const char c = plot_[at_];
        // Most of a plot is digits and commas, which start no mnemonic.
        if ((c >= '0' && c <= '9') || c == ',') {
            ++at_;
            continue;
        }
        if (MnemonicAt(at_)) break;
        if (c == ';') {
            ++at_;
            return plot_.substr(start, at_ - 1 - start);
        }
        if (c == '"') {
            const size_t close = plot_.find('"', at_ + 1);
            // An unclosed quote takes the rest of the plot as parameters.
            at_ = close == std::string_view::npos ? plot_.size() : close + 1;
            continue;
        }
        ++at_;
    }
    return plot_.substr(start, at_ - start);
}

void HpglInstructionReader::SetLabelTerminator() {
    if (at_ < plot_.size() && plot_[at_] != ';') {
        labelTerminator_ = plot_[at_++];
    } else {
        labelTerminator_ = kEndOfText;
    }
}

void SplitHpglParameters(std::string_view parameters, std::vector<std::string_view>& tokens, std::string& joined) {
    const size_t before = tokens.size();
    size_t start = 0;
    const auto endToken = [&](size_t end) {
        // Empty stretches give no token, so "1,,2" yields two tokens, not three.
        if (end > start) tokens.push_back(parameters.substr(start, end - start));
    };
    for (size_t at = 0; at < parameters.size(); ++at) {
        const char c = parameters[at];
        if (c == ',' || c == ' ' || c == '\t') {
            endToken(at);
            start = at + 1;
        } else if ((c == '-' || c == '+') && at > start) {
            const char last = parameters[at - 1];
            // A sign after anything else stays in its token, so "1e-5" remains whole.
            if ((last >= '0' && last <= '9') || last == '.') {
                endToken(at);
                start = at;
            }
        } else if (c == '\r' || c == '\n') {
            // Rare: split again the parameters without their line ends, which hold none.
            tokens.resize(before);
            joined.clear();
            for (const char kept : parameters)
                if (kept != '\r' && kept != '\n') joined += kept;
            // The nested call meets no line ends, so it leaves joined unchanged and the tokens
            // viewing it stay valid.
            return SplitHpglParameters(joined, tokens, joined);
        }
    }
    endToken(parameters.size());
}

}  // namespace kestrix
