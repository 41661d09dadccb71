/*
 * Produces the characters of a mark text: fixed text, a serial number, the time, or a line of a
 * list. GetText reads the current value, Advance moves on, and Restart returns to the start; for
 * serial numbers the state is CurrentNumber, for lines CurLine. Loading and saving go through
 * Default.ini, while WriteBlock and ReadBlock carry the settings and the running state through a
 * stream. GetText is not a pure read: it may save the defaults, and it may reset a CurTime that is
 * out of range.
 */
#include "extensions/text/VariableText.h"

#include <locale.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "core/base/StoredValues.h"
#include "extensions/text/DefaultProfile.h"
#include "platform/win/Clock.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace marrowby {
namespace {

constexpr std::string_view kTextSection = "DefaultText";
constexpr std::string_view kTimeSection = "TimeFormat";
constexpr char kStoredLineBreak = '\b';

// A hand-edited "Count" of a million wrote a million empty keys and held the program while it did.
constexpr int32_t kMaxCustomFormats = 64;
// The lines of a text list come from a text file the operator picked; no such file has more.
constexpr LONG kMaxFileLines = 1000000;

// The conversions the C library's strftime defines; anything else after a "%" is undefined there.
constexpr std::string_view kTimeConversions = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";

// The names of months and days, and "AM"/"PM", whatever locale the process has taken.
locale_t CLocale() {
    // Made once, on first use, and kept for the life of the process, since each time conversion
    // needs it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// Formats a single conversion. strftime_l returns 0 when the result is empty or does not fit the
// buffer; the length is then 0 and the buffer's content is not used.
std::string FormatConversion(char conversion, const std::tm& time) {
    const char pair[3] = {'%', conversion, '\0'};
    char buffer[128];
    const size_t length = strftime_l(buffer, sizeof buffer, pair, &time, CLocale());
    return std::string(buffer, length);
}

// One place of a serial number: the character of its 0 and how many values it counts.
struct Place {
    char zero;
    int base;
};

std::optional<Place> PlaceOf(char c) {
    if (c >= '0' && c <= '9') return Place{'0', 10};
    if (c >= 'A' && c <= 'Z') return Place{'A', 26};
    if (c >= 'a' && c <= 'z') return Place{'a', 26};
    return std::nullopt;
}

// Rounds down where C++ division rounds towards zero; the divisor must be positive. For -1 and 10
// the quotient is 0 with remainder -1, so the result is -1; for -10 and 10 the remainder is 0 and
// -1 stands.
int64_t FloorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

// A text as Default.ini stores it: line breaks as the character 8 (a value is one line), and
// quotes around a value whose ends the profile reader would strip.
std::string StoredText(std::string_view text) { return shell::QuotedIniValue(VariableText::EncodeLineBreaks(text)); }

}  // namespace

const std::vector<std::string>& BuiltInTimeFormats() {
    static const std::vector<std::string> formats = {"%Y/%m/%d", "%y/%m/%d", "%H:%M:%S", "%I:%M:%S:%p",
                                                     "%B %d %Y", "%b %d %Y", "%A",       "%a"};
    return formats;
}

// The built-in formats must be in the list before the defaults load, because custom formats are
// appended to them and CurTime is checked against the whole list.
VariableText::VariableText() : TimeFormats(BuiltInTimeFormats()) {
    LoadVariableDefaults();
    CurrentNumber = strCurNumValue;
}

void VariableText::GetText(std::string& text, std::string& number) {
    if (KeepDefaults == 0) SaveVariableDefaults();
    if (bVariant == 0) {
        text = number = Text;
        return;
    }
    switch (VariantType) {
    case kSerialNumber:
        // Only text carries the prefix and suffix; number is the bare running value.
        text = strPrefix + CurrentNumber + strSuffix;
        number = CurrentNumber;
        break;
    case kTime:
        text = number = FormatTime(CurrentTimeFormat());
        break;
    case kTextLine:
        text = HasCurrentLine() ? FileLines[static_cast<size_t>(CurLine)] : std::string();
        number = text;
        break;
    default:
        break;
    }
}

int32_t VariableText::Advance() {
    if (bVariant == 0) return 0;
    switch (VariantType) {
    case kSerialNumber:
        AdvanceSerialNumber();
        return 1;
    case kTextLine:
        // Stops at the largest value instead of overflowing. CurLine may run past the last line
        // and stays there, so CanContinue answers 0 until Restart or a direct change of the
        // fields.
        if (CurLine < INT32_MAX) ++CurLine;
        return HasCurrentLine() ? 1 : 0;
    default:
        return 1;
    }
}

void VariableText::Restart() {
    lastAdvanceWrapped_ = false;
    if (VariantType == kSerialNumber) CurrentNumber = strCurNumValue;
    if (VariantType == kTextLine) CurLine = StartLine;
}

int32_t VariableText::CanContinue() const {
    if (bVariant == 0) return 0;
    if (VariantType == kTextLine) return HasCurrentLine() ? 1 : 0;
    return 1;
}

std::string VariableText::FormatTime(std::string_view format) const {
    const time_t now = static_cast<time_t>(clock_ ? clock_() : win::CalendarSeconds());
    // localtime_r is not required to read the time zone settings itself, so they are read here
    // before each conversion.
    tzset();
    std::tm local{};
    if (!localtime_r(&now, &local)) local = std::tm{};
    std::string text;
    for (size_t at = 0; at < format.size(); ++at) {
        // Looks at the character after the "%" without consuming it. In "%Ey" the E is not in the
        // list, so all three characters are copied as text; "%%d" gives "%d", because the pair is
        // consumed together and the d follows as text.
        const bool conversion = format[at] == '%' && at + 1 < format.size() &&
                                kTimeConversions.find(format[at + 1]) != std::string_view::npos;
        if (conversion) {
            text += FormatConversion(format[++at], local);
        } else {
            text += format[at];
        }
    }
    return text;
}

// Overwrites the fields it reads but appends the custom formats to TimeFormats, so a second call
// on the same list adds them again. CurTime counts through built-in and custom formats alike:
// after the eight built-in ones, 8 means Format_0.
void VariableText::LoadVariableDefaults() {
    DefaultProfile profile;
    profile.ProfileInit();
    const auto text = [&](std::string_view key, std::string_view defaultValue) {
        return DecodeLineBreaks(profile.ProfileGet(kTextSection, key, defaultValue));
    };
    const auto number = [&](std::string_view section, std::string_view key, std::string_view defaultValue) {
        return shell::ParseInt(profile.ProfileGet(section, key, defaultValue));
    };
    Text = text("Text", "String");
    bVariant = number(kTextSection, "bVariant", "0");
    VariantType = number(kTextSection, "VariantType", "0");
    strPrefix = text("strPrefix", "");
    strSuffix = text("strSuffix", "");
    nStep = number(kTextSection, "nStep", "1");
    strCurNumValue = text("strCurNumValue", "");
    CurTime = number(kTimeSection, "CurTime", "0");
    const int32_t count = std::clamp(number(kTimeSection, "Count", "0"), 0, kMaxCustomFormats);
    for (int32_t i = 0; i < count; ++i)
        TimeFormats.push_back(profile.ProfileGet(kTimeSection, "Format_" + std::to_string(i), ""));
    // Has to follow the loop, as an index of a custom format is valid only once the list is
    // complete.
    if (CurTime < 0 || static_cast<size_t>(CurTime) >= TimeFormats.size()) CurTime = 0;
}

// Saves the number to start from, not the running CurrentNumber, so new texts begin at the start
// value. The custom formats and their count are only read by this class, never written back.
void VariableText::SaveVariableDefaults() const {
    DefaultProfile profile;
    profile.ProfileInit();
    profile.ProfileWriteString(kTextSection, "Text", StoredText(Text));
    profile.ProfileWriteInt(kTextSection, "bVariant", bVariant);
    profile.ProfileWriteInt(kTextSection, "VariantType", VariantType);
    profile.ProfileWriteInt(kTimeSection, "CurTime", CurTime);
    profile.ProfileWriteString(kTextSection, "strPrefix", StoredText(strPrefix));
    profile.ProfileWriteString(kTextSection, "strSuffix", StoredText(strSuffix));
    profile.ProfileWriteInt(kTextSection, "nStep", nStep);
    profile.ProfileWriteString(kTextSection, "strCurNumValue", StoredText(strCurNumValue));
}

// The order of the fields is the stored format, and ReadBlock must read them in the same order.
// Time formats are not stored, only the index CurTime, so its meaning depends on the list of the
// object that reads the block.
HRESULT VariableText::WriteBlock(IStream* stream) const {
    ux::RecordWriter writer(stream);
    writer.Utf8(EncodeLineBreaks(Text))
        .I4(bVariant)
        .I4(VariantType)
        .I4(CurTime)
        .Utf8(strPrefix)
        .Utf8(strSuffix)
        .Utf8(CurrentNumber)
        .I4(nStep)
        .Utf8(strCurNumValue)
        .I4(CurLine)
        .I4(StartLine)
        .Count(static_cast<LONG>(FileLines.size()));
    for (const std::string& line : FileLines) writer.Utf8(line);
    return writer.Result();
}

HRESULT VariableText::ReadBlock(IStream* stream) {
    // Read into a copy, so that a block cut short or damaged leaves this object as it was.
    VariableText read(*this);
    std::string text;
    LONG count = 0;
    ux::RecordReader reader(stream);
    reader.Utf8(text)
        .I4(read.bVariant)
        .I4(read.VariantType)
        .I4(read.CurTime)
        .Utf8(read.strPrefix)
        .Utf8(read.strSuffix)
        .Utf8(read.CurrentNumber)
        .I4(read.nStep)
        .Utf8(read.strCurNumValue)
        .I4(read.CurLine)
        .I4(read.StartLine)
        .Count(count, ux::kMinBstrBytes);
    if (reader.Ok() && count > kMaxFileLines) reader.Fail(STG_E_READFAULT);
    // The block is the whole list: lines read into an object that had some replace them.
    read.FileLines.clear();
    // The reader's state is tested before each line, so a count larger than the block really holds
    // ends the loop at the first failed read.
    for (LONG i = 0; i < count && reader.Ok(); ++i) reader.Utf8(read.FileLines.emplace_back());
    if (!reader.Ok()) return reader.Result();
    read.Text = DecodeLineBreaks(text);
    *this = std::move(read);
    return S_OK;
}

void VariableText::CopyFrom(const VariableText& other) { *this = other; }

void VariableText::ClearLists() {
    TimeFormats.clear();
    FileLines.clear();
}

// "a", CR, LF, "b" becomes three characters with one 8 in the middle. The result is never longer
// than the input, so the reserved size is enough.
std::string VariableText::EncodeLineBreaks(std::string_view text) {
    std::string stored;
    stored.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            stored += kStoredLineBreak;
            // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            stored += text[i];
        }
    }
    return stored;
}

// Each 8 grows into two characters. A break that was a lone LF before encoding therefore comes
// back as CR LF.
std::string VariableText::DecodeLineBreaks(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        if (c == kStoredLineBreak) {
            shown += "\r\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

// Works from the last character to the front, handing the carry on. "A9" plus 1: the 9 gives 10,
// so 0 with carry 1, and A becomes B, giving "B0". "B0" minus 1: the 0 gives -1, so 9 with carry
// -1, and B becomes A again. A step above the base works too: "07" plus 25 gives 32 in the last
// place, so 2 with carry 3, and "32".
bool VariableText::AdvanceSerialNumber(std::string& number, int64_t step) {
    int64_t carry = step;
    if (carry == 0) return false;
    bool counted = false;
    for (auto c = number.rbegin(); c != number.rend(); ++c) {
        const std::optional<Place> place = PlaceOf(*c);
        if (!place) break;
        counted = true;
        // Floor division keeps every place within its own kind, counting up or down.
        const int64_t value = (*c - place->zero) + carry;
        carry = FloorDivide(value, place->base);
        *c = static_cast<char>(place->zero + (value - carry * place->base));
    }
    // A number that is empty or ends in another character has no place to count in; it stays
    // unchanged and does not report a wrap, although the carry is still the whole step.
    return counted && carry != 0;
}

void VariableText::AdvanceSerialNumber() { lastAdvanceWrapped_ = AdvanceSerialNumber(CurrentNumber, nStep); }

std::string VariableText::CurrentTimeFormat() {
    // An empty list, as ClearLists leaves it, gives an empty format and so an empty time text.
    if (TimeFormats.empty()) return {};
    if (CurTime < 0 || static_cast<size_t>(CurTime) >= TimeFormats.size()) CurTime = 0;
    return TimeFormats[static_cast<size_t>(CurTime)];
}

bool VariableText::HasCurrentLine() const { return CurLine >= 0 && static_cast<size_t>(CurLine) < FileLines.size(); }

}  // namespace marrowby
