/*
 * Batches questions as text, has a Python script answer them in one process and parses the replies
 * into numbers keyed by id. Commands pile up in one stream until run() writes them to a temporary
 * folder; the stream keeps its text, so a later run() asks everything again.
 */
#include "tests/platform/ge/Oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace ge_test {

namespace {
std::filesystem::path Script() {
    return testing_support::SourceTestData().parent_path() / "platform" / "ge" / "ge_oracle.py";
}
}  // namespace

std::string Num(double value) {
    char text[40];
    // Seventeen significant digits tell any two doubles apart, and the longest result, such as
    // -1.7976931348623157e+308, fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Points(const std::vector<ge::Point2d>& points) {
    std::string text = std::to_string(points.size());
    for (const ge::Point2d& p : points) text += " " + Num(p.x) + " " + Num(p.y);
    return text;
}

void Oracle::add(const std::string& kind, const std::string& id, const std::string& fields) {
    commands_ << "begin " << kind << " " << id << "\n" << fields << "\nend\n";
}

std::map<std::string, std::vector<double>> Oracle::run() const {
    testing_support::TempFolder folder;
    const auto input = folder / "commands.txt", output = folder / "answers.txt";
    // The unnamed stream is flushed and closed at the semicolon, before the script opens the file.
    std::ofstream(input) << commands_.str();
    const std::string command = "/usr/bin/python3 '" + Script().string() + "' '" + input.string() + "' '" +
                                output.string() + "'";
    const int status = std::system(command.c_str());
    std::map<std::string, std::vector<double>> answers;
    if (status != 0) {
        ADD_FAILURE() << "the oracle failed: " << command;
        return answers;
    }
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        // An id without numbers still gets an empty entry; a repeated id appends to the first.
        std::vector<double>& values = answers[id];
        for (double v; fields >> v;) values.push_back(v);
    }
    return answers;
}

}  // namespace ge_test
