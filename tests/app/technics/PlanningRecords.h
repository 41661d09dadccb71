#pragma once
// What the tests of the process types' blocks share: one short word per record, and the
// comparison of a block with an expected file that an independent Python script wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/technics/records/OutputRecordList.h"
#include "shell/settings/NumberText.h"
#include "tests/app/technics/G00TestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"

namespace planning_test {

// I<set>, C<code>,<value>, D<seconds>, W<input>,<level>,<time-out>, L<y>@<x> (a point record),
// T (travel) or P<speed> (a path).
inline std::string Word(const technics::OutputRecord& record) {
    using namespace technics;
    if (const auto* r = dynamic_cast<const OutputIntRecord*>(&record)) return "I" + std::to_string(r->value);
    if (const auto* r = dynamic_cast<const OutputCommandRecord*>(&record))
        return "C" + std::to_string(r->code) + "," + std::to_string(r->value);
    if (const auto* r = dynamic_cast<const OutputValueRecord*>(&record)) return "D" + shell::FormatFixed(r->value, 2);
    if (const auto* r = dynamic_cast<const OutputCommand2Record*>(&record))
        return "W" + std::to_string(r->code) + "," + std::to_string(r->value1) + "," + std::to_string(r->value2);
    if (const auto* r = dynamic_cast<const OutputPointRecord*>(&record))
        return "L" + shell::FormatFixed(r->y, 1) + "@" + shell::FormatFixed(r->x, 0);
    if (const auto* r = dynamic_cast<const OutputPolylineRecord*>(&record))
        return r->value == -10000.0 ? "T" : "P" + shell::FormatFixed(r->value, 0);
    return "?";
}

// The value of the record's parameter with the key; "<missing>" when it has none.
inline std::string Param(const technics::OutputRecord& record, const char* key) {
    for (const auto& triple : record.params.Triples())
        if (triple.key == key) return triple.value;
    return "<missing>";
}

// Compares the file the lists make with <data>/<name>.g00; on a difference leaves the written
// file and a picture of both (`tool` plot) in the temporary folder.
inline void ExpectFixture(technics::OutputRecordLists& lists, const std::filesystem::path& data,
                          const std::filesystem::path& tool, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string written = g00_test::WrittenBytes(lists);
    const std::string expected = testing_support::ReadBytes(data / (name + ".g00")).value_or("");
    ASSERT_FALSE(expected.empty()) << name;
    if (written == expected) return;
    const fs::path out = fs::temp_directory_path() / (name + "_written.g00");
    testing_support::WriteBytes(out, written);
    for (const fs::path& file : {out, data / (name + ".g00")})
        testing_support::RunCommand(
            "/usr/bin/python3 " + testing_support::Quoted(tool) + " plot " + testing_support::Quoted(file) + " " +
            testing_support::Quoted(fs::temp_directory_path() / (file.stem().string() + ".png")));
    ADD_FAILURE() << name << " differs; written file and pictures in " << fs::temp_directory_path();
}

}  // namespace planning_test
