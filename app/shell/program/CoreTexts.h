#pragma once
// The core library's descriptions of what it refused, in the program's language.
//
// The core keeps no texts of its own: it describes a refusal in English. The program's string
// table holds each of those descriptions that reaches an operator (kCoreTexts), in English as the
// core words it, with %1, %2... where it names a value, and in Chinese. The part of a description
// that is one of them is given in the program's language with the same values; the rest (the
// record it was read for, a description the table does not hold) stays as the core gave it.
#include <string>

namespace orvane {

std::string InProgramLanguage(const std::string& coreDescription);

}  // namespace orvane
