#pragma once
// The pattern tables of the linear symbologies, one read-only copy each, shared by every
// symbology that uses it. Module strings: "1" a dark module, "0" a light one; PostNet's "2" is a
// short bar. Built on first use and never changed afterwards.
#include <array>
#include <string>

namespace marrowby::barcode {

// EAN/UPC number sets A ("L"), B ("G") and C ("R"), 7 modules per digit.
const std::array<std::string, 10>& EanSetA();
const std::array<std::string, 10>& EanSetB();
const std::array<std::string, 10>& EanSetC();
// The EAN-13 leading-digit parity rows ("A"/"B") and the UPC-E check-digit rows ("E"/"O").
const std::array<std::string, 10>& Ean13Parity();
const std::array<std::string, 10>& UpcEParity();

// Two of five: the narrow/wide letters ("NNWWN" for 0) and the digit patterns built from them.
const std::array<std::string, 10>& TwoOfFiveWidths();
const std::array<std::string, 10>& Industrial25Patterns();
const std::array<std::string, 10>& Matrix25Patterns();

// Code 39: the 44 patterns of "0"-"9", "A"-"Z", "-", ".", " ", "$", "/", "+", "%", "*" in this
// order; the characters in the same order (their index is their check value, "*" has none); and
// the full-ASCII rewriting of codes 0 to 127.
const std::array<std::string, 44>& Code39Patterns();
inline constexpr std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const std::array<std::string, 128>& Code39FullAscii();

// Code 93: the 47 character patterns in value order, then the start/stop pattern and the stop
// with its termination bar; the characters in value order ("[", "]", "{", "}" for the shifts
// ($), (%), (/), (+)); the full-ASCII rewriting of codes 0 to 127 with those shifts.
const std::array<std::string, 49>& Code93Patterns();
inline constexpr std::string_view kCode93Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
const std::array<std::string, 128>& Code93FullAscii();

// Code 128: values 0 to 105 (11 modules) and the stop with its termination bar (13 modules).
const std::array<std::string, 107>& Code128Patterns();

// PostNet digits: five bars, "1" tall or "2" short, each followed by "0".
const std::array<std::string, 10>& PostNetPatterns();

// Codabar: "0"-"9", "-", "$", ":", "/", ".", "+", "A"-"D" in this order.
const std::array<std::string, 20>& CodabarPatterns();
inline constexpr std::string_view kCodabarCharacters = "0123456789-$:/.+ABCD";

}  // namespace marrowby::barcode
