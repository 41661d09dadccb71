#pragma once
// Runs geometry_oracle.py (scipy and shapely under /usr/bin/python3) on a batch of commands and
// hands back each command's numbers by its id.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace core_test {

class GeometryOracle {
public:
    // One command line: the kind, the answer's id and the numbers as the script reads them.
    void Add(const std::string& kind, const std::string& id, const std::vector<double>& numbers) {
        commands_ << kind << ' ' << id;
        char text[40];
        for (const double value : numbers) {
            std::snprintf(text, sizeof text, " %.17g", value);
            commands_ << text;
        }
        commands_ << '\n';
    }

    // Runs the script once; an empty map (and a test failure) when it cannot run.
    std::map<std::string, std::vector<double>> Run() const {
        testing_support::TempFolder folder;
        const auto input = folder / "commands.txt", output = folder / "answers.txt";
        std::ofstream(input) << commands_.str();
        const auto script = testing_support::SourceTestData().parent_path() / "core" / "geometry" / "geometry_oracle.py";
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
            auto& values = answers[id];
            for (double v; fields >> v;) values.push_back(v);
        }
        return answers;
    }

private:
    std::ostringstream commands_;
};

}  // namespace core_test
