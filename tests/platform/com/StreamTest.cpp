/*
 * Checks the in-memory stream and the window stream, both through `IStream` and through the direct
 * access that bypasses it. Reads, writes, seeks and direct steps share one position per stream, so
 * most cases mix them and then compare bytes and position. The last test runs one list of steps on
 * both kinds of stream and expects the same answers.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/com/Stream.h"
#include "platform/com/WindowStream.h"

namespace {

TEST(MemoryStream, WritesReadsAndSeeks) {
    auto stream = com::CreateMemoryStream();
    ASSERT_TRUE(stream);
    const char text[] = "0123456789";
    ULONG done = 0;
    ASSERT_EQ(stream->Write(text, 10, &done), S_OK);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(com::StreamSize(stream.Get()), 10u);
    // Writing leaves the position behind the last byte, so nothing is left to read until the
    // stream is moved back.
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);

    ULARGE_INTEGER position{};
    // Counts from the end: 10 - 4 = 6, which leaves four bytes for the read of eight below.
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{-4}, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 6u);
    char buffer[8] = {};
    ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK);
    EXPECT_EQ(done, 4u);  // the end of the stream gives fewer bytes, not a failure
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // A position before the start of the stream is refused.
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
}

TEST(MemoryStream, WritingPastTheEndFillsWithZerosAndClonesShareBytes) {
    auto stream = com::CreateMemoryStream();
    // Moving beyond the end is allowed. The write that follows creates bytes 0 to 2 as zeros and
    // puts its own byte at 3.
    stream->Seek(LARGE_INTEGER{3}, STREAM_SEEK_SET, nullptr);
    const uint8_t byte = 0xAB;
    stream->Write(&byte, 1, nullptr);
    EXPECT_EQ(com::ReadAllBytes(stream.Get()), (std::vector<uint8_t>{0, 0, 0, 0xAB}));
    EXPECT_EQ(com::StreamPosition(stream.Get()), 4u);  // ReadAllBytes keeps the position

    com::ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
    stream->Write(&byte, 1, nullptr);
    // The clone sees the byte written through the original, but keeps the position 4 it had when
    // it was made.
    EXPECT_EQ(com::StreamSize(clone.Get()), 5u);
    EXPECT_EQ(com::StreamPosition(clone.Get()), 4u);
}

// Readers and writers of records work on a memory stream's memory while others call the stream:
// both see the same bytes and the same position.
TEST(MemoryStream, ItsMemoryAndTheStreamTakeTurns) {
    auto stream = com::CreateMemoryStream();
    com::StreamMemory* memory = com::MemoryOf(stream.Get());
    ASSERT_NE(memory, nullptr);
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(memory->Write(bytes, 3));
    ULONG done = 0;
    ASSERT_EQ(stream->Write(bytes, 2, &done), S_OK);
    EXPECT_EQ(com::StreamPosition(stream.Get()), 5u);
    // Five bytes exist so far. Writing one at position 7 leaves a gap at 5 and 6 and makes the
    // stream eight bytes long.
    memory->SetPosition(7);
    ASSERT_TRUE(memory->Write(bytes + 2, 1));  // the gap reads as zeros
    EXPECT_EQ(com::ReadAllBytes(stream.Get()), (std::vector<uint8_t>{1, 2, 3, 1, 2, 0, 0, 3}));

    stream->Seek(LARGE_INTEGER{6}, STREAM_SEEK_SET, nullptr);
    // From position 6 the bytes 0 and 3 remain. Skipping one through the memory makes the stream's
    // own read return the 3.
    EXPECT_EQ(memory->Unread().size(), 2u);
    memory->Skip(1);
    uint8_t last = 0;
    ASSERT_EQ(stream->Read(&last, 1, &done), S_OK);
    EXPECT_EQ(last, 3);

    ASSERT_TRUE(memory->ResizeUnfilled(2));
    // Shrinking through the memory is visible to the stream at once.
    EXPECT_EQ(com::StreamSize(stream.Get()), 2u);
    EXPECT_EQ(com::MemoryOf(nullptr), nullptr);
}

TEST(MemoryStream, CopyToMovesTheRequestedBytes) {
    auto source = com::CreateMemoryStream({1, 2, 3, 4, 5});
    auto target = com::CreateMemoryStream();
    // Copying starts at the current position, not at the beginning: from index 1, three bytes are
    // 2, 3 and 4.
    source->Seek(LARGE_INTEGER{1}, STREAM_SEEK_SET, nullptr);
    ULARGE_INTEGER read{}, written{};
    ASSERT_EQ(source->CopyTo(target.Get(), ULARGE_INTEGER{3}, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 3u);
    EXPECT_EQ(written.QuadPart, 3u);
    EXPECT_EQ(com::ReadAllBytes(target.Get()), (std::vector<uint8_t>{2, 3, 4}));
}

// A window stream answers its byte source from the window it holds without a call per value; the
// stream's own calls, taken in between, see the position those inline steps left, as a memory
// stream's do.
TEST(WindowStream, ItsSourceAndTheStreamTakeTurnsAsAMemoryStreamDoes) {
    std::vector<uint8_t> bytes(100);
    // Each byte equals its own offset, so reading from a wrong position shows up as a wrong value.
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    auto window = com::CreateWindowStream(
        bytes.size(),
        [&bytes](uint64_t offset, std::span<uint8_t> out) {
            // Fills the whole span from the given offset. The lambda refers to `bytes`, which must
            // therefore outlive the window stream.
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
            return true;
        },
        16);
    auto memory = com::CreateMemoryStream(bytes);
    enum class Step { Ahead, Skip, Read, SeekBy, SeekTo, CopyTo };
    struct Case {
        Step step;
        int64_t n;
    };
    // The steps build on each other. The first four move the position from 0 to 3, 5 and 10, and
    // the seek by -4 goes back to 6. Later ones reach for more than is there: from 94 a read of 20
    // gets only the last 6 bytes, and from 70 the request for 40 ahead finds just 30.
    const Case cases[] = {{Step::Ahead, 4},   {Step::Skip, 3},   {Step::Read, 2},  {Step::Skip, 5},
                          {Step::SeekBy, -4}, {Step::Ahead, 10}, {Step::Skip, 10}, {Step::Ahead, 2},
                          {Step::Skip, 1},    {Step::CopyTo, 7}, {Step::Skip, 2},  {Step::SeekTo, 90},
                          {Step::Ahead, 4},   {Step::Skip, 4},   {Step::Read, 20}, {Step::SeekBy, -30},
                          {Step::Ahead, 40},  {Step::Skip, 40},  {Step::Skip, 25}, {Step::Ahead, 1}};
    // Performs one step and describes the outcome as text: the bytes seen, the position and the
    // bytes left. Two streams agree on a step only if all three match.
    const auto take = [](IStream* stream, const Case& c) {
        com::ByteSource* source = com::SourceOf(stream);
        std::string seen;
        switch (c.step) {
        case Step::Ahead: {
            const std::span<const uint8_t> ahead = source->Ahead(static_cast<size_t>(c.n));
            // A memory stream gives all it has left, a window what it holds: compare what was asked.
            const size_t n = std::min(ahead.size(), static_cast<size_t>(c.n));
            seen.assign(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(n));
            break;
        }
        case Step::Skip:
            source->Skip(static_cast<size_t>(c.n));
            break;
        case Step::Read: {
            std::string buffer(static_cast<size_t>(c.n), '\0');
            ULONG done = 0;
            EXPECT_EQ(stream->Read(buffer.data(), static_cast<ULONG>(c.n), &done), S_OK);
            // Near the end a read succeeds with fewer bytes than asked, so the unfilled rest of
            // the buffer is cut off before comparing.
            seen = buffer.substr(0, done);
            break;
        }
        case Step::SeekBy:
        case Step::SeekTo:
            EXPECT_EQ(
                stream->Seek(LARGE_INTEGER{c.n}, c.step == Step::SeekBy ? STREAM_SEEK_CUR : STREAM_SEEK_SET, nullptr),
                S_OK);
            break;
        case Step::CopyTo: {
            auto target = com::CreateMemoryStream();
            // The copied bytes are compared through the target, so the two optional counts are not
            // asked for.
            stream->CopyTo(target.Get(), ULARGE_INTEGER{static_cast<uint64_t>(c.n)}, nullptr, nullptr);
            const std::vector<uint8_t> copied = com::ReadAllBytes(target.Get());
            seen.assign(copied.begin(), copied.end());
            break;
        }
        }
        // The position comes from the stream and the remainder from the byte source, so a step
        // that moved only one of them would be noticed.
        return seen + " at " + std::to_string(com::StreamPosition(stream)) + " left " + std::to_string(source->Left());
    };
    // Both streams go through every step in the same order, so each starts where the previous one
    // left it. After a mismatch, later failures may just be its consequence, and the first
    // reported step is the one to look at.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(take(window.Get(), cases[i]), take(memory.Get(), cases[i])) << "step " << i;
}

}  // namespace
