// The parameter file: what a key reads from which line, and the file written in full.
#include <gtest/gtest.h>

#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tools/Pellow/CSysParamFile.h"

namespace {

using pellow::CSysParamFile;
using pellow::SysParams;

// Checks the parameter file in both directions: text handed to ReadText, or a file on disk, is
// turned into SysParams and compared with known values, and default parameters are written out and
// examined as raw text. Parameters are given a value before reading, which tells a key that was
// read from one that was left alone.
TEST(SysParamFile, KeysReadFromTheirFirstExactLine) {
    struct Case {
        const char* text;
        const char* key;
        double before;
        double after;
    };
    // An empty value or a space before the equals sign leaves the old 123. Of two lines the first
    // wins, giving 80. Integers drop their fraction and stop at 2147483647, letters read as 0, and
    // "-2.5e1x" is read up to the x, giving -25. Key names are case-sensitive.
    const Case cases[] = {
        {"[XAxisRange]=\r\n", "XAxisRange", 123.0, 123.0},
        {"[XAxisRange] =80\r\n", "XAxisRange", 123.0, 123.0},
        {"[XAxisRange]=80\r\n[XAxisRange]=90\r\n", "XAxisRange", 123.0, 80.0},
        {"[PWMFreq]=25000.9\r\n", "PWMFreq", 1.0, 25000.0},
        {"[XPulsePmm]=letters\n", "XPulsePmm", 5.0, 0.0},
        {"junk\n[xaxisrange]=7\n[XAxisRange]= -2.5e1x\n", "XAxisRange", 1.0, -25.0},
        {"[PWMFreq]=99999999999\r\n", "PWMFreq", 1.0, 2147483647.0},
    };
    for (const Case& c : cases) {
        CSysParamFile file;
        file.ReadText(c.text);
        SysParams params;
        params.Set(c.key, c.before);
        pellow::ReadSysParams(file, params);
        EXPECT_EQ(params.Real(c.key), c.after) << c.text;
    }
}

TEST(SysParamFile, MissingKeysKeepTheirValues) {
    CSysParamFile file;
    file.ReadText("\r\n[SysParamSetting]\r\n\r\n[PowerMode]=2\r\n[DaLimX]=4.5\r\n");
    SysParams params;
    pellow::ReadSysParams(file, params);
    // Untouched parameters are compared with a fresh set, so the test holds no copy of the
    // defaults.
    const SysParams defaults;
    for (size_t i = 0; i < pellow::kParamCount; ++i) {
        const std::string key = pellow::ParamTable()[i].key;
        const double expected = key == "PowerMode" ? 2.0 : key == "DaLimX" ? 4.5 : defaults.At(i);
        EXPECT_EQ(params.At(i), expected) << key;
    }
    // An object that has read nothing finds no key: ReadInt returns false and leaves the caller's
    // variable as it was.
    CSysParamFile closed;
    int32_t untouched = 3;
    EXPECT_FALSE(closed.ReadInt("PowerMode", untouched));
    EXPECT_EQ(untouched, 3);
}

TEST(SysParamFile, WrittenFileHoldsEveryKeyOnceInOrder) {
    testing_support::TempFolder folder;
    CSysParamFile file;
    file.OpenForWriting(folder / "sysparam.ini");
    pellow::WriteSysParams(file, SysParams());
    ASSERT_TRUE(file.Close());
    const std::string text = testing_support::ReadBytes(folder / "sysparam.ini").value_or("");
    // The first 42 characters cover an empty line, the section title, another empty line, the
    // first parameter and the start of the second.
    EXPECT_EQ(text.substr(0, 42), "\r\n[SysParamSetting]\r\n\r\n[PowerMode]=0\r\n[PWM");
    EXPECT_NE(text.find("\r\n[XAxisRange]=150.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[XDiffCtrl]=0.002875\r\n"), std::string::npos);
    size_t at = 0;
    for (const pellow::ParamSpec& spec : pellow::ParamTable()) {
        // The line break in front ties the key to the start of a line.
        const std::string line = "\r\n[" + std::string(spec.key) + "]=";
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << spec.key;
        EXPECT_EQ(text.find(line, found + 1), std::string::npos) << spec.key << " twice";
        // The next key is searched only behind this one, which makes the order of the table part
        // of the test.
        at = found + 1;
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    CSysParamFile back;
    ASSERT_TRUE(back.OpenForReading(folder / "sysparam.ini"));
    SysParams read;
    // Set away from the default, so the 150 below can only come from the file.
    read.Set("XAxisRange", 1);
    pellow::ReadSysParams(back, read);
    EXPECT_EQ(read.Real("XAxisRange"), 150.0);
}

}  // namespace
