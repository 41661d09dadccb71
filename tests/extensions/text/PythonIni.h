#pragma once
// An INI file as Python's own reader sees it, keeping the case of keys: a "[section]" line for each
// section, followed by its "key=value" lines, in file order. Nothing when Python cannot run.
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"

namespace marrowby_test {

inline std::optional<std::string> IniAsPythonReadsIt(const std::filesystem::path& file) {
    const std::filesystem::path script = file.parent_path() / "read_ini.py";
    testing_support::WriteBytes(script,
                                "import configparser, sys\n"
                                "c = configparser.ConfigParser(interpolation=None)\n"
                                "c.optionxform = str\n"
                                "c.read(sys.argv[1], encoding='utf-8')\n"
                                "for s in c.sections():\n"
                                "    print('[' + s + ']')\n"
                                "    for k, v in c[s].items(): print(k + '=' + v)\n");
    return testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(script) + " " +
                                       testing_support::Quoted(file));
}

}  // namespace marrowby_test
