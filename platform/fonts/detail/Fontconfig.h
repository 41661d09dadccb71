#pragma once
// Ownership of fontconfig objects and typed reads of pattern values.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fonts::detail {

struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct FcObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetDeleter>;
using ConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

// Every string value of the object, in the pattern's order.
std::vector<std::string> StringValues(const FcPattern* pattern, const char* object);
std::optional<std::string> StringValue(const FcPattern* pattern, const char* object);
// An integer or a double, as a double.
std::optional<double> NumberValue(const FcPattern* pattern, const char* object);
std::optional<bool> BoolValue(const FcPattern* pattern, const char* object);

// Equal without regard to case (UTF-8 aware), as Windows compares face names.
bool EqualIgnoringCase(const std::string& a, const std::string& b);
// Equal without regard to case and blanks, as fontconfig matches family names.
bool EqualIgnoringCaseAndBlanks(const std::string& a, const std::string& b);
// Lower case (UTF-8 aware), for keys that must compare without regard to case.
std::string FoldCase(const std::string& text);

}  // namespace fonts::detail
