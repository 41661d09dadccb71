// The variable text's block of a mark text's stored record.
#include <gtest/gtest.h>

#include <random>

#include "core/base/StoredValues.h"
#include "extensions/text/VariableText.h"

namespace {

using marrowby::VariableText;
using Bytes = std::vector<uint8_t>;

// Uses EXPECT because gtest's ASSERT macros need a function returning void; a failed write is
// reported and the bytes come back anyway.
Bytes Block(const VariableText& variable) {
    auto stream = com::CreateMemoryStream();
    EXPECT_EQ(variable.WriteBlock(stream.Get()), S_OK);
    return com::ReadAllBytes(stream.Get());
}

// Hands back the raw result, so a caller can expect refusal as well as success.
HRESULT Read(VariableText& variable, const Bytes& bytes) {
    auto stream = com::CreateMemoryStream(bytes);
    return variable.ReadBlock(stream.Get());
}

// One of each kind, with line breaks, blanks and characters beyond ASCII in its texts.
std::vector<VariableText> OneOfEachKind() {
    // The index of an entry is also its VariantType, which lets a test pick a kind by position.
    std::vector<VariableText> kinds(3);
    for (int32_t kind = 0; kind < 3; ++kind) {
        VariableText& v = kinds[static_cast<size_t>(kind)];
        v.VariantType = kind;
        v.bVariant = 1;
        v.Text = "AB\r\nCD \xE4\xB8\xAD\r\n";
        v.strPrefix = "SN ";
        v.strSuffix = "-A";
        // The start number and the current number differ, so that a block with the two swapped
        // would be noticed.
        v.strCurNumValue = "0009";
        v.CurrentNumber = "0012";
        // The negative step checks that the sign survives the 32-bit field.
        v.nStep = kind == 0 ? -3 : 1;
        v.CurTime = kind == 1 ? 5 : 0;
    }
    kinds[2].FileLines = {"line one", "", "\xE4\xB8\xAD line three"};
    // Unequal to StartLine for the same reason as the two numbers: a swap must show.
    kinds[2].CurLine = 1;
    kinds[2].StartLine = 2;
    return kinds;
}

TEST(VariableTextBlock, HoldsItsThirteenItemsInOrder) {
    VariableText variable = OneOfEachKind()[2];
    // Neither this format nor KeepDefaults belongs in the block. If one were written, the items
    // below would shift or bytes would be left over at the end.
    variable.TimeFormats.push_back("%j");
    variable.KeepDefaults = 1;
    auto stream = com::CreateMemoryStream(Block(variable));
    std::string text, prefix, suffix, number, start;
    LONG flag = 0, kind = 0, time = 0, step = 0, line = 0, startLine = 0, count = 0;
    ux::RecordReader reader(stream.Get());
    // Twelve reads, and the list of lines is the thirteenth item. The current number comes before
    // the step, and the start number after it.
    reader.Utf8(text)
        .I4(flag)
        .I4(kind)
        .I4(time)
        .Utf8(prefix)
        .Utf8(suffix)
        .Utf8(number)
        .I4(step)
        .Utf8(start)
        .I4(line)
        .I4(startLine)
        .Count(count, ux::kMinBstrBytes);
    std::vector<std::string> lines(static_cast<size_t>(count));
    for (std::string& l : lines) reader.Utf8(l);
    ASSERT_EQ(reader.Result(), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    // Both CR LF pairs of the sample text are stored as a single backspace character.
    EXPECT_EQ(text, "AB\bCD \xE4\xB8\xAD\b");
    EXPECT_EQ(std::vector<LONG>({flag, kind, time, step, line, startLine}), std::vector<LONG>({1, 2, 0, 1, 1, 2}));
    EXPECT_EQ(std::vector<std::string>({prefix, suffix, number, start}),
              std::vector<std::string>({"SN ", "-A", "0012", "0009"}));
    EXPECT_EQ(lines, variable.FileLines);
}

TEST(VariableTextBlock, WriteReadWriteGivesTheSameBytes) {
    for (const VariableText& written : OneOfEachKind()) {
        SCOPED_TRACE(written.VariantType);
        const Bytes first = Block(written);
        VariableText read;
        // Filled beforehand to prove that reading replaces the lines and does not append to them.
        read.FileLines = {"dropped"};
        // The ninth format after the eight built-in ones. The count of 9 below shows that reading
        // leaves this list alone.
        read.TimeFormats.push_back("%j");
        ASSERT_EQ(Read(read, first), S_OK);
        EXPECT_EQ(Block(read), first);
        EXPECT_EQ(read.Text, written.Text);
        EXPECT_EQ(read.FileLines, written.FileLines);
        EXPECT_EQ(read.CurrentNumber, written.CurrentNumber);
        EXPECT_EQ(read.CurLine, written.CurLine);
        // Neither the formats nor the keeping of defaults travel with the block.
        EXPECT_EQ(read.TimeFormats.size(), 9u);
        EXPECT_EQ(read.KeepDefaults, 0);
    }
}

// The formats and KeepDefaults are compared apart because the block does not carry them. The text
// is too, because CR, LF and CR LF are encoded alike, so different texts can give equal blocks.
void ExpectSame(const VariableText& a, const VariableText& b) {
    EXPECT_EQ(Block(a), Block(b));
    EXPECT_EQ(a.Text, b.Text);
    EXPECT_EQ(a.TimeFormats, b.TimeFormats);
    EXPECT_EQ(a.KeepDefaults, b.KeepDefaults);
}

TEST(VariableTextBlock, ABlockCutShortChangesNothing) {
    const VariableText before = OneOfEachKind()[0];
    for (const VariableText& written : OneOfEachKind()) {
        const Bytes whole = Block(written);
        // Tries each proper prefix, from no bytes to one byte short. A reader that assigned fields
        // as it went would leave a mixture of `before` and `written`.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            VariableText variable = before;
            ASSERT_NE(Read(variable, Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut))), S_OK)
                << "cut at " << cut;
            ExpectSame(variable, before);
        }
    }
}

// A block of two lines whose count says `count`, with zero bytes after it.
Bytes WithLineCount(LONG count, size_t extraZeros = 0) {
    // With no lines, the block ends in its four-byte count, which is overwritten here with the
    // lowest byte first: 1000001 is 0xF4241 and becomes 41 42 0F 00.
    VariableText none = OneOfEachKind()[2];
    none.FileLines.clear();
    Bytes bytes = Block(none);
    for (size_t i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(count >> (8 * i));
    auto lines = com::CreateMemoryStream();
    // Written with the record writer, so the two lines have the form that the reader expects after
    // the count.
    ux::RecordWriter(lines.Get()).Utf8("x").Utf8("y");
    const Bytes two = com::ReadAllBytes(lines.Get());
    bytes.insert(bytes.end(), two.begin(), two.end());
    bytes.resize(bytes.size() + extraZeros, 0);
    return bytes;
}

TEST(VariableTextBlock, ImpossibleLineCountsAreRefused) {
    const VariableText before = OneOfEachKind()[1];
    VariableText variable = before;
    // The true count must be accepted first; otherwise the refusals below could come from a badly
    // built block.
    ASSERT_EQ(Read(variable, WithLineCount(2)), S_OK);
    EXPECT_EQ(variable.FileLines.size(), 2u);
    for (const LONG count : {-1, 3, 0x7FFFFFFF}) {
        variable = before;
        EXPECT_NE(Read(variable, WithLineCount(count)), S_OK) << count;
        ExpectSame(variable, before);
    }
    // More lines than any text file holds, though the bytes would be there.
    variable = before;
    EXPECT_NE(Read(variable, WithLineCount(1000001, 6 * 1000001)), S_OK);
    ExpectSame(variable, before);
}

// Random bytes, and valid blocks with random damage, never crash the reader; a read that fails
// leaves the object as it was, and one that succeeds writes a block that reads back the same.
TEST(VariableTextBlock, RandomBytesNeverHarmTheObject) {
    std::mt19937 random(1215);
    const auto kinds = OneOfEachKind();
    // Gives 0 to n - 1. n must not be 0, since n - 1 would then wrap round to the largest size_t.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    // Lives through all rounds, so a read starts from whatever the last successful one left, not
    // from a tidy sample.
    VariableText variable = kinds[2];
    int taken = 0;
    // 10,000 strings of random bytes, then 5,000 valid blocks with three bytes changed.
    for (int round = 0; round < 15000; ++round) {
        Bytes bytes;
        if (round < 10000) {
            bytes.resize(below(200));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(below(256));
        } else {
            bytes = Block(kinds[below(3)]);
            // The three positions may coincide and a new byte may equal the old one, so some of
            // these blocks are barely damaged or not at all.
            for (int i = 0; i < 3; ++i) bytes[below(bytes.size())] = static_cast<uint8_t>(below(256));
        }
        const Bytes before = Block(variable);
        if (Read(variable, bytes) != S_OK) {
            ASSERT_EQ(Block(variable), before) << "round " << round;
            continue;
        }
        ++taken;
        const Bytes written = Block(variable);
        // Starts as another kind, so that what it writes must have come from the block just read.
        VariableText again = kinds[0];
        ASSERT_EQ(Read(again, written), S_OK) << "round " << round;
        ASSERT_EQ(Block(again), written) << "round " << round;
    }
    // Keeps the test from passing with a reader that refuses nearly everything.
    EXPECT_GT(taken, 100);
}

}  // namespace
