#pragma once
// Seed inputs of the drawing-file fuzzers: a kind byte (even HPGL, odd Illustrator text), then
// the file, covering every command, path operator and picture depth the readers take.
#include <string_view>
#include <vector>

#include "tests/support/FuzzSupport.h"

inline std::vector<fuzz_support::Bytes> DrawingFileSeeds() {
    const auto seed = [](char kind, std::string_view text) {
        fuzz_support::Bytes bytes{static_cast<std::uint8_t>(kind)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    const char hpgl = 0;
    const char ai = 1;
    return {
        seed(hpgl, "IN;SP1;PU0,0;PD4000,0,4000,4000;PU;PA40,0,40,40,0,40;PU;"),
        seed(hpgl, "PU100,100;PR;PD40,0,0,40;PA;PU;\nPU0,0\nPD10,10\r\nPD20-20 80 0;PU;"),
        seed(hpgl, "\x1b%-1BIN;DT*;LBlabel*PU0,0;CO\"PD4000,4000;\";PD40,0;PU\x1b.(;PD"),
        seed(ai,
             "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%EndProlog\n%AI5_BeginLayer\n"
             "100 200 m\n300 200 L\n300 400 L\ns\n0 0 m\n10 10 20 10 30 0 c\n40 10 50 0 v\n60 10 70 0 y\nb\n"
             "0 0 m\n10 0 l\nN\n%AI5_EndLayer--\n%%EOF\n"),
        seed(ai,
             "%AI5_BeginLayer\n%AI5_BeginRaster\n[1 0 0 1 0 100] 0 0 2 1 2 1 8 3 0 0 1 0\n%%BeginData: 100\n"
             "%FF000000FF00\n%%EndData\n%AI5_EndRaster\n%AI5_BeginRaster\n"
             "[2 0 0 2 5 50] 0 0 10 2 10 2 1 1 0 0 1 0\n%%BeginData: 9\n%FFC0\n%0102\n%%EndData\n"
             "%AI5_EndRaster\n%AI5_EndLayer--\n"),
    };
}
