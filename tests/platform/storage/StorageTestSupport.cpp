/*
 * Builds and dissects compound files for the storage tests, and runs shell commands for comparison
 * with other readers. The offset helpers turn sector, directory entry and FAT numbers into byte
 * positions, reading the file's own header through GetU32 where a start sector is needed. Those
 * positions then serve GetU32 and PutU32 on bytes held in memory, so a patch reaches the disk only
 * through WriteWholeFile.
 */
#include "tests/platform/storage/StorageTestSupport.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace storage_test {

Bytes PatternBytes(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state because the lowest bits of such a generator repeat
        // quickly: bit 0 merely alternates.
        bytes[i] = static_cast<std::uint8_t>((state >> 16) ^ (i / 512));
    }
    return bytes;
}

Bytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// at() throws std::out_of_range when fewer than four bytes remain. Bytes 01 02 00 00 read as 513.
std::uint32_t GetU32(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t{bytes.at(offset)} | (std::uint32_t{bytes.at(offset + 1)} << 8) |
           (std::uint32_t{bytes.at(offset + 2)} << 16) | (std::uint32_t{bytes.at(offset + 3)} << 24);
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
std::size_t SectorOffset(std::uint32_t sector) { return (std::size_t{sector} + 1) * 512; }

std::size_t DirectoryEntryOffset(const Bytes& file, std::uint32_t entry) {
    // Every directory this library writes for the tests fits its first sector run.
    return SectorOffset(GetU32(file, 48)) + std::size_t{entry} * 128;
}

std::size_t FatEntryOffset(const Bytes& file, std::uint32_t sector) {
    // One FAT sector holds 128 four-byte entries. Sector 130 uses list slot 1, at header offset
    // 80, and entry 2, 8 bytes into that FAT sector.
    const std::uint32_t fatSector = GetU32(file, 76 + 4 * (sector / 128));
    return SectorOffset(fatSector) + 4 * (sector % 128);
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    const int status = pclose(pipe);
    // A command ended by a signal reports -1, the same as a pipe that could not be opened.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool HasPythonOlefile() { return RunCommand("/usr/bin/python3 -c 'import olefile'").exitCode == 0; }

bool HasGsf() { return RunCommand("command -v gsf").exitCode == 0; }

}  // namespace storage_test
