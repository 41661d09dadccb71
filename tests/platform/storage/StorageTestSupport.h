#pragma once
// Helpers shared by the compound file tests: deterministic stream content, whole-file access,
// little-endian patches of a written file, and running the outside readers used as oracles.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace storage_test {

using Bytes = std::vector<std::uint8_t>;

// `size` bytes that differ from stream to stream (seed) and from sector to sector, so that a
// misplaced sector shows.
Bytes PatternBytes(std::size_t size, std::uint32_t seed);

Bytes ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes);

std::uint32_t GetU32(const Bytes& bytes, std::size_t offset);
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// Offsets in a version 3 file (512-byte sectors) as this library writes it.
std::size_t SectorOffset(std::uint32_t sector);
std::size_t DirectoryEntryOffset(const Bytes& file, std::uint32_t entry);
std::size_t FatEntryOffset(const Bytes& file, std::uint32_t sector);  // FAT in the header's list

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output only
};
CommandResult RunCommand(const std::string& command);
std::string ShellQuote(const std::string& text);

bool HasPythonOlefile();
bool HasGsf();

}  // namespace storage_test
