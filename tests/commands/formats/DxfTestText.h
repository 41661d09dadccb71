#pragma once
// DXF text for the reader tests: pairs with the codes right-aligned in three columns, as drawing
// programs write them, and sections.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace formats_test {

inline std::string Pairs(std::initializer_list<std::pair<int, std::string>> pairs) {
    std::string text;
    for (const auto& [code, value] : pairs) {
        char line[16];
        std::snprintf(line, sizeof line, "%3d\n", code);
        text += line + value + "\n";
    }
    return text;
}

inline std::string Section(const std::string& name, const std::string& body) {
    return Pairs({{0, "SECTION"}, {2, name}}) + body + Pairs({{0, "ENDSEC"}});
}

}  // namespace formats_test
