/*
 * Reads typed values from fontconfig patterns and compares names through fontconfig's own case
 * folding. The single-value readers take the first value of an object and return nothing when it
 * is absent or of a type they don't accept. Strings are copied out, so results stay valid after
 * the pattern is destroyed.
 */
#include "platform/fonts/detail/Fontconfig.h"

namespace fonts::detail {
namespace {

const FcChar8* AsFcString(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

}  // namespace

std::vector<std::string> StringValues(const FcPattern* pattern, const char* object) {
    std::vector<std::string> values;
    FcChar8* value = nullptr;
    // Reading past the last value gives a result other than a match, which ends the loop; an
    // absent object gives an empty list.
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        values.emplace_back(reinterpret_cast<const char*>(value));
    return values;
}

std::optional<std::string> StringValue(const FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value));
}

std::optional<double> NumberValue(const FcPattern* pattern, const char* object) {
    FcValue value;
    if (FcPatternGet(pattern, object, 0, &value) != FcResultMatch) return std::nullopt;
    // Both number types are accepted because a pattern may hold the same property as either; a
    // range, for example, gives nothing.
    if (value.type == FcTypeInteger) return static_cast<double>(value.u.i);
    if (value.type == FcTypeDouble) return value.u.d;
    return std::nullopt;
}

std::optional<bool> BoolValue(const FcPattern* pattern, const char* object) {
    FcBool value = FcFalse;
    if (FcPatternGetBool(pattern, object, 0, &value) != FcResultMatch) return std::nullopt;
    return value != FcFalse;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return FcStrCmpIgnoreCase(AsFcString(a), AsFcString(b)) == 0;
}

bool EqualIgnoringCaseAndBlanks(const std::string& a, const std::string& b) {
    // Takes its text by value, so the caller's string keeps its blanks. "DejaVu Sans" and
    // "dejavusans" compare equal; tabs are not removed.
    const auto withoutBlanks = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    return EqualIgnoringCase(withoutBlanks(a), withoutBlanks(b));
}

std::string FoldCase(const std::string& text) {
    FcChar8* lower = FcStrDowncase(AsFcString(text));
    // Null means the allocation failed; the text then comes back with its case unchanged.
    if (!lower) return text;
    std::string result(reinterpret_cast<const char*>(lower));
    // FcStrDowncase allocates the string it returns, so it is freed here, after the copy is made.
    FcStrFree(lower);
    return result;
}

}  // namespace fonts::detail
