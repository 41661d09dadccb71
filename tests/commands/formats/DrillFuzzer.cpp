// libFuzzer entry: the input is a whole drill file, cut into lines and parsed block by block with
// every target resolved (the syntax alone), then read through the factory.
#include "commands/formats/drill/DrillSyntax.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

// The first seed ends its blocks with newlines and the second with asterisks, so that both kinds
// of terminator are there to mutate from the start.
std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("M48\nINCH,LZ\nT1C0.0320\nT2C0.8\n%\nT1\nX10.0Y10.0\nG85X20.0Y10.0\nG84X25.0Y10.0\n"
                                  "T2\nG01X0Y0\nX1000Y0\nM16\nG02X10Y0I5J0D01\nG33X5Y5A2\nD03\nG91\nX1Y1\nM30\n"),
            fuzz_support::BytesOf("G54D10*X-1.5Y2*FSLAX24Y24*N10X1.0Y1.0*X+100*M16G01X1*X12345Y-500")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kestrix::DrillSyntax syntax(kestrix::DrillSyntax::Dialect::Drill);
    // This has to precede the parsing, since it may change the zero format and the decimal mode by
    // which coordinates are read.
    syntax.DetectCoordinateFormat(text);
    kestrix::DrillLineReader reader(text);
    std::string line;
    std::vector<std::string> tokens;
    while (reader.Next(line)) {
        if (!kestrix::IsReadableDrillLine(line)) continue;
        kestrix::SplitDrillTokens(line, tokens);
        // A false answer is the end of the program, as after M30, and not an error.
        if (!syntax.ParseBlock(tokens)) break;
        if (!syntax.LineMoves()) continue;
        syntax.ResolveTarget();
        // A line with a recorded fault is exempt; any other target must be finite.
        if (!syntax.LineFault() && (!std::isfinite(syntax.x) || !std::isfinite(syntax.y)))
            fuzz_support::Fault("a target that is not finite");
        // The parser leaves this step to its caller: a later line that names one axis takes the
        // other from here, so X7.0 after X2.0Y3.0 goes to (7, 3).
        syntax.lastPoint = {syntax.x, syntax.y};
    }
    formats_fuzz::ReadThroughTheFactory(data, size, ".drl");
    return 0;
}
