#pragma once
// Which characters a mark text shows: the text the operator typed or, when the variable text is
// on, a serial number between a prefix and a suffix, the time in one of a list of formats, or one
// line of a list of texts. Each mark text owns one; the attribute and property pages edit its
// fields directly.
//
// Its settings double as the defaults of new mark text: a new object reads them from Default.ini,
// and every GetText of an object that has not served as the text-to-outline service writes them
// back (unchanged values leave the file untouched).
//
// Nothing here opens a file of the operator's or runs anything: the texts are characters to draw.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Stream.h"

namespace marrowby {

class VariableText {
public:
    // The kinds of variable text (VariantType).
    static constexpr int32_t kSerialNumber = 0;
    static constexpr int32_t kTime = 1;
    static constexpr int32_t kTextLine = 2;

    // Seconds since the epoch; the system's calendar clock unless a test sets another.
    using Clock = std::function<int64_t()>;

    // The initial fields and the built-in time formats, then the defaults of Default.ini; the
    // running number starts at the number to start from.
    VariableText();

    // The text to lay out and the current value on its own. A kind this object does not know
    // leaves both as passed.
    void GetText(std::string& text, std::string& number);
    // Moves to the next value: 1 when there is one.
    int32_t Advance();
    // Back to the first value: the number to start from, or the start line.
    void Restart();
    // 1 while there is a current value.
    int32_t CanContinue() const;

    // The clock's current local time in the format. Each "%" pair is one strftime conversion in
    // the C locale; a conversion the C library does not define (a lone "%" at the end, an unknown
    // letter, an E or O modifier) is copied as typed, since custom formats come from Default.ini.
    std::string FormatTime(std::string_view format) const;

    void LoadVariableDefaults();
    void SaveVariableDefaults() const;

    // The block the mark text's stored record begins with. A block that does not read whole
    // fails and leaves this object as it was.
    HRESULT WriteBlock(IStream* stream) const;
    HRESULT ReadBlock(IStream* stream);

    // Every field and both lists (each emptied and refilled), and the clock.
    void CopyFrom(const VariableText& other);
    void ClearLists();

    // Line breaks as the single character 8 in the texts that leave the object as one line, and
    // back as CR LF. A CR, a CR LF pair or a lone LF is one line break.
    static std::string EncodeLineBreaks(std::string_view text);
    static std::string DecodeLineBreaks(std::string_view text);

    // Adds step to the number as to a number written in mixed bases: digits count in tens, letters
    // in twenty-sixes within their own case; the walk from the end stops at the first other
    // character. A negative step borrows the same way. True when a carry was left over (the
    // number wrapped round, 999 + 1 giving 000); the number keeps its length either way.
    static bool AdvanceSerialNumber(std::string& number, int64_t step);
    // Whether the last Advance of the serial number wrapped round, so that the mark text can warn
    // that numbers repeat.
    bool LastAdvanceWrapped() const { return lastAdvanceWrapped_; }

    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // 1 once the mark text has served as the text-to-outline service; while 0, GetText first
    // saves the settings as the defaults.
    int32_t KeepDefaults = 0;
    int32_t VariantType = kSerialNumber;
    // The plain text; line breaks are CR LF.
    std::string Text;
    int32_t bVariant = 0;
    int32_t nStep = 1;
    std::string strPrefix;
    std::string strSuffix;
    std::string CurrentNumber;
    std::string strCurNumValue;
    int32_t CurTime = 0;
    std::vector<std::string> TimeFormats;
    std::vector<std::string> FileLines;
    int32_t CurLine = 0;
    int32_t StartLine = 0;

private:
    void AdvanceSerialNumber();
    // The format entry CurTime names; a CurTime that names none (after reading a block made
    // where more formats were defined) becomes 0 first.
    std::string CurrentTimeFormat();
    // Whether CurLine names a line of the list.
    bool HasCurrentLine() const;

    Clock clock_;
    bool lastAdvanceWrapped_ = false;
};

// The eight formats every list of time formats begins with.
const std::vector<std::string>& BuiltInTimeFormats();

}  // namespace marrowby
