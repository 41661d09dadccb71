#include <gtest/gtest.h>

#include "platform/com/Stream.h"

namespace {

TEST(MemoryStream, WritesReadsAndSeeks) {
    auto stream = com::CreateMemoryStream();
    ASSERT_TRUE(stream);
    const char text[] = "0123456789";
    ULONG done = 0;
    ASSERT_EQ(stream->Write(text, 10, &done), S_OK);
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(com::StreamSize(stream.Get()), 10u);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);

    ULARGE_INTEGER position{};
    ASSERT_EQ(stream->Seek(LARGE_INTEGER{-4}, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 6u);
    char buffer[8] = {};
    ASSERT_EQ(stream->Read(buffer, 8, &done), S_OK);
    EXPECT_EQ(done, 4u);  // the end of the stream gives fewer bytes, not a failure
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
}

TEST(MemoryStream, WritingPastTheEndFillsWithZerosAndClonesShareBytes) {
    auto stream = com::CreateMemoryStream();
    stream->Seek(LARGE_INTEGER{3}, STREAM_SEEK_SET, nullptr);
    const uint8_t byte = 0xAB;
    stream->Write(&byte, 1, nullptr);
    EXPECT_EQ(com::ReadAllBytes(stream.Get()), (std::vector<uint8_t>{0, 0, 0, 0xAB}));
    EXPECT_EQ(com::StreamPosition(stream.Get()), 4u);  // ReadAllBytes keeps the position

    com::ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.Put()), S_OK);
    stream->Write(&byte, 1, nullptr);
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
    memory->SetPosition(7);
    ASSERT_TRUE(memory->Write(bytes + 2, 1));  // the gap reads as zeros
    EXPECT_EQ(com::ReadAllBytes(stream.Get()), (std::vector<uint8_t>{1, 2, 3, 1, 2, 0, 0, 3}));

    stream->Seek(LARGE_INTEGER{6}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(memory->Unread().size(), 2u);
    memory->Skip(1);
    uint8_t last = 0;
    ASSERT_EQ(stream->Read(&last, 1, &done), S_OK);
    EXPECT_EQ(last, 3);

    ASSERT_TRUE(memory->ResizeUnfilled(2));
    EXPECT_EQ(com::StreamSize(stream.Get()), 2u);
    EXPECT_EQ(com::MemoryOf(nullptr), nullptr);
}

TEST(MemoryStream, CopyToMovesTheRequestedBytes) {
    auto source = com::CreateMemoryStream({1, 2, 3, 4, 5});
    auto target = com::CreateMemoryStream();
    source->Seek(LARGE_INTEGER{1}, STREAM_SEEK_SET, nullptr);
    ULARGE_INTEGER read{}, written{};
    ASSERT_EQ(source->CopyTo(target.Get(), ULARGE_INTEGER{3}, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 3u);
    EXPECT_EQ(written.QuadPart, 3u);
    EXPECT_EQ(com::ReadAllBytes(target.Get()), (std::vector<uint8_t>{2, 3, 4}));
}

}  // namespace
