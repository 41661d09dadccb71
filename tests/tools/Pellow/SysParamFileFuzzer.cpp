// libFuzzer over whole "sysparam.ini" files: every parameter read from them, then written and
// read back, must keep its value (ints exactly, doubles to the six decimals written).
#include <cmath>
#include <string>

#include "tests/support/FuzzSupport.h"
#include "tools/Pellow/CSysParamFile.h"

namespace {

// Feeds arbitrary text to the parameter reader, writes the resulting parameters to a file, reads
// that file back and reports a fault when a value has changed. Nothing is expected of the first
// reading itself; only the round trip is checked. The initializer must run first, as it prepares
// the folder written to.
std::vector<fuzz_support::Bytes> MakeSeeds() {
    using fuzz_support::BytesOf;
    // One well-formed file, then odd values such as an empty one, letters or an overflowing
    // number, then lone carriage returns, empty keys and a hexadecimal number.
    return {
        BytesOf("\r\n[SysParamSetting]\r\n\r\n[PowerMode]=0\r\n[PWMFreq]=20000\r\n[XAxisRange]=150.000000\r\n"),
        BytesOf("[XAxisRange]=\n[XAxisRange] =80\n[PWMFreq]=25000.9\n[XPulsePmm]=letters\n[DaLimX]=-1e999\n"),
        BytesOf("[PWMFreq]=99999999999\r[ZZero]=1\n=\n[]=\n[XZero]=0x1p3\n"),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    fuzz_support::UsePrivateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pellow::CSysParamFile file;
    // The input has no terminating zero, so its size is passed along.
    file.ReadText(std::string(reinterpret_cast<const char*>(data), size));
    pellow::SysParams params;
    pellow::ReadSysParams(file, params);
    pellow::CSysParamFile again;
    const std::filesystem::path path = fuzz_support::Folder() / "sysparam.ini";
    again.OpenForWriting(path);
    pellow::WriteSysParams(again, params);
    if (!again.Close()) fuzz_support::Fault("the file could not be written");
    pellow::CSysParamFile back;
    if (!back.OpenForReading(path)) fuzz_support::Fault("the written file could not be read");
    pellow::SysParams read;
    pellow::ReadSysParams(back, read);
    for (size_t i = 0; i < pellow::kParamCount; ++i) {
        // NaN never equals itself and is matched separately. Six decimals round by at most 5e-7;
        // above 1 the allowance grows with the value, so 150 may differ by 7.5e-5.
        const double before = params.At(i), after = read.At(i);
        const bool same = before == after || (std::isnan(before) && std::isnan(after)) ||
                          std::fabs(before - after) <= 5e-7 * std::fmax(1.0, std::fabs(before));
        if (!same) fuzz_support::Fault(std::string("value changed: ") + pellow::ParamTable()[i].key);
    }
    return 0;
}
