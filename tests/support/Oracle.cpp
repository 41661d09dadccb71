/*
 * Collects commands as text, runs the script on the whole batch and parses its answers into a map
 * from id to numbers. Run hands over the batch through files in a temporary folder and does not
 * empty it, so a second Run sends it all again.
 */
#include "tests/support/Oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/support/TempFolder.h"

namespace testing_support {

std::string Num(double value) {
    // 17 significant digits bring any finite double back exactly; the longest such text, 24
    // characters, fits.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Nums(const std::vector<double>& values) {
    std::string text = std::to_string(values.size());
    for (const double v : values) text += " " + Num(v);
    return text;
}

void Oracle::Add(const std::string& kind, const std::string& id, const std::string& fields) {
    commands_ << "begin " << kind << " " << id << "\n" << fields << "\nend\n";
}

std::map<std::string, std::vector<double>> Oracle::Run() const {
    TempFolder folder;
    const auto input = folder / "commands.txt", output = folder / "answers.txt";
    // The unnamed stream closes at the end of this statement, so the commands are on disk before
    // the script starts.
    std::ofstream(input) << commands_.str();
    const auto script = SourceTestData().parent_path() / "support" / "oracle.py";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + input.string() + "' '" + output.string() + "'";
    std::map<std::string, std::vector<double>> answers;
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "the oracle failed: " << command;
        return answers;
    }
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        // An id without numbers still gets an entry, an empty one.
        std::vector<double>& values = answers[id];
        for (double v; fields >> v;) values.push_back(v);
    }
    return answers;
}

}  // namespace testing_support
