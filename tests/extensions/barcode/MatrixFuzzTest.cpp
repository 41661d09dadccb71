// Seeded random texts through every mode, scheme, size and level of the 2D encoders, and random
// values through their edits: each Encode either hands out a set or answers 0 with a reason.
#include <gtest/gtest.h>

#include <random>

#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"

namespace marrowby {
namespace {

using barcode_test::WriteOption;

// gtest builds a new fixture for each test, so each one starts from the same seed whatever ran
// before it. One added or removed draw shifts the input of everything after it in that test.
class MatrixFuzz : public ::testing::Test {
protected:
    // Random bytes, or characters of the alphabet, 0 to 5,000 of them (mostly short).
    std::string Text(const std::string& alphabet = {}) {
        // The long range goes past what the symbols can hold (a QR code takes at most 2,953
        // bytes), so refusals for length come up too. Both ranges include 0, the empty text.
        const std::size_t length = rng_() % 4 == 0 ? rng_() % 5001 : rng_() % 120;
        std::string text(length, '\0');
        // An empty alphabet stands for all 256 byte values, NUL included; testing for it first
        // also keeps the modulo from dividing by zero.
        for (char& c : text)
            c = alphabet.empty() ? static_cast<char>(rng_() % 256) : alphabet[rng_() % alphabet.size()];
        return text;
    }
    void Check(CMatrixBarcode& encoder, const std::string& text) {
        encoder.SetModuleSize(0.3 + (rng_() % 5) * 0.1, 0.25);
        encoder.SetQuietZoneAndInvert((rng_() % 4) * 0.25, static_cast<std::int32_t>(rng_() % 2));
        ISet* out = nullptr;
        const int answer = encoder.Encode(text, &out);
        // Adopted before the first assertion, so the reference is released even when ASSERT_TRUE
        // leaves the function early.
        const auto set = com::ComPtr<ISet>::Adopt(out);
        if (answer) {
            LONG count = 0;
            ASSERT_TRUE(set);
            set->get_Count(&count);
            EXPECT_GT(count, 0) << encoder.GetName();
            EXPECT_EQ(encoder.LastFailure(), MatrixFailure::None);
        } else {
            EXPECT_FALSE(set) << encoder.GetName();
            EXPECT_NE(encoder.LastFailure(), MatrixFailure::None);
        }
    }
    // Half the values are picked words, among them a number too large for 32 bits; the other half
    // are up to 20 arbitrary bytes.
    std::string Noise() {
        static const std::vector<std::string> words{
            "",      "-1",  "999999999999",  "abc", "3", "90", "30", "0", "L(7%)", "V41(181x181)",
            "16x48", "X12", "Num  Mode(NC)", "8"};
        return rng_() % 2 ? words[rng_() % words.size()] : Text().substr(0, 20);
    }
    std::mt19937 rng_{20260117};
};

TEST_F(MatrixFuzz, DataMatrixEverySchemeAndSize) {
    const std::vector<std::string> alphabets{"0123456789", "", "ABC 123", "ABC:.-/ 12", "abc 12", "XYZ*> 09\r"};
    for (std::int32_t scheme = 0; scheme < 6; ++scheme)
        for (std::int32_t mode = 0; mode < 32; ++mode) {
            // Written before the encoder is built, since it takes its options from the profile at
            // construction.
            WriteOption("DataMatrix", "EncodeType", std::to_string(scheme));
            WriteOption("DataMatrix", "MatrixMode", std::to_string(mode));
            CBarcodeDataMatrix dm;
            Check(dm, Text(rng_() % 2 ? alphabets[static_cast<std::size_t>(scheme)] : ""));
            dm.OnDataChange(Noise(), rng_() % 2 ? "ENCODETYPE" : "MATRIXMODE", Noise());
            Check(dm, Text());
        }
}

// Version 0 is tried in each mode, then the version rises by 1 to 3 at random, so a run covers 14
// to 41 versions per mode.
TEST_F(MatrixFuzz, QrEveryModeVersionAndLevel) {
    // The alphabets of modes 3 and 4 are drawn byte by byte, so two-byte characters can be
    // mismatched or cut in half at the end.
    const std::vector<std::string> alphabets{"0123456789", "ABC $%*+-./:0", "", "\x88\x9F\xE0\x40", "\xB0\xA1\xD6\xD0"};
    for (std::int32_t mode = 0; mode < 5; ++mode)
        for (std::int32_t version = 0; version <= 40; version += 1 + static_cast<std::int32_t>(rng_() % 3))
            for (std::int32_t level = 0; level < 4; ++level) {
                WriteOption("QRCode", "EncodeType", std::to_string(mode));
                WriteOption("QRCode", "CurVersion", std::to_string(version));
                WriteOption("QRCode", "ECLeve", std::to_string(level));
                CBarcodeQrCode qr;
                Check(qr, Text(rng_() % 2 ? alphabets[static_cast<std::size_t>(mode)] : ""));
                const char* attribs[] = {"ENCODETYPE", "VERSION", "ECLEVE"};
                qr.OnDataChange(Noise(), attribs[rng_() % 3], Noise());
            }
}

TEST_F(MatrixFuzz, Pdf417EveryCompactionAndLevel) {
    const std::vector<std::string> alphabets{"ABC abc 012!;\r\n", "", "0123456789"};
    for (std::int32_t type = 0; type < 3; ++type)
        for (std::int32_t level = 0; level <= 8; ++level)
            for (int round = 0; round < 3; ++round) {
                WriteOption("PDF417Code", "EncodeType", std::to_string(type));
                WriteOption("PDF417Code", "ECLeve", std::to_string(level));
                // PDF417 allows 3 to 90 rows and 1 to 30 columns, so these draws also fall below
                // and above its limits.
                WriteOption("PDF417Code", "Row", std::to_string(rng_() % 100));
                WriteOption("PDF417Code", "Col", std::to_string(rng_() % 40));
                CBarcodePdf417 pdf;
                Check(pdf, Text(rng_() % 2 ? alphabets[static_cast<std::size_t>(type)] : ""));
                const char* attribs[] = {"ENCODETYPE", "ECLEVE", "ROW", "COL"};
                pdf.OnDataChange(Noise(), attribs[rng_() % 4], Noise());
                Check(pdf, Text());
            }
}

}  // namespace
}  // namespace marrowby
