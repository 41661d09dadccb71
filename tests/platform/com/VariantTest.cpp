/*
 * Checks VariantChangeType between text, numbers, truth values and dates, and the ownership of
 * strings held by Variant. The conversion tests run tables or round trips and compare the type and
 * value that come out, with failures checked by their exact HRESULT. The numeric locale is
 * process-wide state that the first test changes and puts back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/com/Variant.h"

namespace {

using com::Variant;

struct ToTextCase {
    const char* name;
    Variant value;
    const char* text;
};

// 0.1 + 0.2 is stored as 0.30000000000000004, so "0.3" shows that the text is rounded to fifteen
// significant digits. True becomes "-1" because VARIANT_TRUE is -1.
TEST(VariantChangeType, NumbersAndTruthValuesBecomeTextInTheCForm) {
    const ToTextCase cases[] = {
        {"i2", Variant::I2(-12), "-12"},
        {"i4", Variant::I4(2147483647), "2147483647"},
        {"r8 fraction", Variant::R8(1.5), "1.5"},
        {"r8 fifteen digits", Variant::R8(0.1 + 0.2), "0.3"},
        {"r8 large", Variant::R8(1e20), "1E+20"},
        {"r8 negative zero", Variant::R8(-0.0), "0"},
        {"r4", Variant::R4(0.25f), "0.25"},
        {"ui1", Variant::UI1(200), "200"},
        {"bool true", Variant::Bool(true), "-1"},
        {"bool false", Variant::Bool(false), "0"},
        {"empty", Variant(), ""},
    };
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string that the pointer refers to, so the name is
    // copied before the locale changes.
    const std::string previous = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma when installed; harmless otherwise
    for (const auto& c : cases) {
        Variant out;
        ASSERT_EQ(VariantChangeType(&out, &c.value, 0, VT_BSTR), S_OK) << c.name;
        EXPECT_EQ(com::BstrToUtf8(out.bstrVal), c.text) << c.name;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}

struct FromTextCase {
    const char* text;
    VARTYPE vt;
    HRESULT hr;
    // Failing rows put 0 here, and it is not read.
    double value;  // compared after converting the result to R8
};

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A number outside the target's
// range, such as 40000 for VT_I2 with its maximum of 32767, is an overflow, while text that is no
// number is a type mismatch.
TEST(VariantChangeType, TextBecomesNumbersOrFailsClearly) {
    const FromTextCase cases[] = {
        {"42", VT_I4, S_OK, 42},
        {"  -7 ", VT_I2, S_OK, -7},
        {"1.5", VT_R8, S_OK, 1.5},
        {"2.5", VT_I4, S_OK, 2},  // half to even
        {"3.5", VT_I4, S_OK, 4},
        {"-2.5", VT_I4, S_OK, -2},
        {"1e3", VT_R8, S_OK, 1000},
        {"40000", VT_I2, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {"True", VT_BOOL, S_OK, -1},
        {"false", VT_BOOL, S_OK, 0},
        {"5", VT_BOOL, S_OK, -1},
    };
    for (const auto& c : cases) {
        const Variant in = Variant::Utf8(c.text);
        Variant out;
        ASSERT_EQ(VariantChangeType(&out, &in, 0, c.vt), c.hr) << c.text;
        if (FAILED(c.hr)) {
            EXPECT_EQ(out.vt, VT_EMPTY) << c.text;  // a failed conversion leaves the target alone
            continue;
        }
        EXPECT_EQ(out.vt, c.vt);
        Variant asDouble;
        // Going through R8 lets one comparison serve each target type; "True" arrives as -1.0.
        ASSERT_EQ(VariantChangeType(&asDouble, &out, 0, VT_R8), S_OK);
        EXPECT_EQ(asDouble.dblVal, c.value) << c.text;
    }
}

TEST(VariantChangeType, SixtyFourBitIntegersAndDatesRoundTripExactly) {
    Variant big;
    big.vt = VT_I8;
    // This value needs 63 bits and a double holds 53, so a conversion passing through double would
    // not return it exactly.
    big.llVal = std::numeric_limits<int64_t>::max();
    Variant text, back;
    ASSERT_EQ(VariantChangeType(&text, &big, 0, VT_BSTR), S_OK);
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_I8), S_OK);
    EXPECT_EQ(back.llVal, big.llVal);

    // Dates count days from 1899-12-30, with the fraction as time of day: 36526.75 is 2000-01-01
    // 18:00. Below zero the fraction still counts forward, so -1.25 is 1899-12-29 06:00.
    for (double date : {0.0, 1.0, 45000.5, 36526.75, -1.25}) {
        Variant d;
        d.vt = VT_DATE;
        d.date = date;
        ASSERT_EQ(VariantChangeType(&text, &d, 0, VT_BSTR), S_OK);
        ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DATE), S_OK) << com::BstrToUtf8(text.bstrVal);
        EXPECT_NEAR(back.date, date, 1e-9) << com::BstrToUtf8(text.bstrVal);
    }
    Variant y2k;
    y2k.vt = VT_DATE;
    y2k.date = 36526;
    ASSERT_EQ(VariantChangeType(&text, &y2k, 0, VT_BSTR), S_OK);
    // A date at midnight is written without a time part.
    EXPECT_EQ(com::BstrToUtf8(text.bstrVal), "2000-01-01");
}

TEST(VariantChangeType, NullConvertsToNothingAndInPlaceConversionWorks) {
    Variant null;
    null.vt = VT_NULL;
    Variant out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);

    Variant v = Variant::Utf8("12");
    // Source and target are the same object, so the string must be read before the result replaces
    // it.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);
}

TEST(Variant, CopyDuplicatesStringsAndClearFreesThem) {
    Variant a = Variant::Utf8("text");
    Variant b = a;
    // Separate BSTRs let b be cleared while a keeps its text.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(com::BstrToUtf8(b.bstrVal), "text");
    b.Clear();
    EXPECT_EQ(b.vt, VT_EMPTY);
    EXPECT_EQ(a.ToUtf8(), "text");
    EXPECT_EQ(Variant::NullString().ToUtf8(), "");
}

}  // namespace
