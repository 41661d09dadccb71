#pragma once
// One line of controller command text: a line feed, the command word, then each argument after
// a comma, with no spaces and no trailing separator. The line feed comes first, so that every
// command starts a new line and a header the caller wrote keeps its own last line; on disk it is
// CR LF. Integers are signed decimal, reals six decimals with a dot, texts as they are (a comma
// inside a text is not quoted). Write errors are thrown by the file (std::system_error).
#include <array>
#include <cstdint>
#include <string_view>

#include "shell/settings/TextFile.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

void WriteCommandLine(TextFile& file, std::string_view word);
void WriteCommandLineStr(TextFile& file, std::string_view word, std::string_view text);
void WriteCommandLine1(TextFile& file, std::string_view word, int32_t a1);
void WriteCommandLine2(TextFile& file, std::string_view word, int32_t a1, int32_t a2);
void WriteCommandLine3(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3);
void WriteCommandLine4(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void WriteCommandLine5(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5);
void WriteCommandLine6(TextFile& file, std::string_view word, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5, int32_t a6);
void WriteCommandLine9(TextFile& file, std::string_view word, const std::array<int32_t, 9>& values);
void WriteCommandLine15(TextFile& file, std::string_view word, const std::array<int32_t, 15>& values);
void WriteCommandLineIntReal3(TextFile& file, std::string_view word, int32_t i1, double r1, int32_t i2, double r2,
                              int32_t i3, double r3);
void WriteCommandLineIntStr(TextFile& file, std::string_view word, int32_t value, std::string_view text);

}  // namespace orvane
