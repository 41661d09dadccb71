// libFuzzer entry for the reading of a module's built-in texts: the input is read both as a
// module file (ELF sections, the resource frames inside them, their scripts) and as one resource
// script. A script that parses reads the same from a module that carries it in its resource
// section, in either ELF class; one that does not parse makes that module unreadable. Nothing
// but a ResourceScriptError leaves the script reader.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/localisation/EmbeddedResources.h"
#include "shell/localisation/ResourceScript.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

constexpr std::string_view kSeedScript = R"(// every kind of resource
LANGUAGE 1033
STRINGTABLE
BEGIN
    128 "Calculating data, please wait"
    200 "Two\nlines \"quoted\" \\ \t"
END
DIALOG 500 200 100 "Test Dialog"
BEGIN
    LTEXT         -1  5  5  40 10 "Label:"
    DEFPUSHBUTTON 1   60 80 50 14 "OK"
    SLIDER        507 5  65 100 12 ""
    RTEXT         316 5  20  40 10 "Old:"
    LISTVIEW      358 5  35 100 25 "List1"
END
MENU 248
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM 6001 "&New\tCtrl+N"
        SEPARATOR
    END
END
ACCELERATORS 248
BEGIN
    "Ctrl+N" 6001
END
LANGUAGE 2052
STRINGTABLE
BEGIN
    128 "正在计算数据"
END
)";

void Append(Bytes& bytes, uint64_t value, int size) {
    for (int k = 0; k < size; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void Append(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// The resource frame of one script.
Bytes Frame(std::string_view script) {
    Bytes frame;
    Append(frame, "ORVRES01");
    Append(frame, script.size(), 4);
    Append(frame, script);
    return frame;
}

// A module file of the ELF class (1: 32 bits, 2: 64 bits) that holds nothing but the resource
// section and the section names: file header, the two sections' bytes, then the section table
// (the empty section, the resource section, the names).
Bytes ModuleWithSection(int elfClass, const Bytes& section) {
    const bool wide = elfClass == 2;
    const int address = wide ? 8 : 4;
    const uint64_t headerSize = wide ? 64 : 52;
    const uint64_t entrySize = wide ? 64 : 40;
    const std::string names =
        std::string("\0", 1) + std::string(shell::kResourceSectionName) + '\0' + ".shstrtab" + '\0';
    const uint64_t sectionAt = headerSize;
    const uint64_t namesAt = sectionAt + section.size();
    const uint64_t tableAt = namesAt + names.size();

    Bytes module;
    Append(module,
           "\x7F"
           "ELF");
    module.insert(module.end(), {static_cast<uint8_t>(elfClass), 1, 1});
    module.resize(16, 0);
    Append(module, 1, 2);        // a relocatable file
    Append(module, 62, 2);       // x86-64
    Append(module, 1, 4);        // version
    Append(module, 0, address);  // entry
    Append(module, 0, address);  // program headers
    Append(module, tableAt, address);
    Append(module, 0, 4);  // flags
    Append(module, headerSize, 2);
    Append(module, 0, 2);  // program header size
    Append(module, 0, 2);  // program header count
    Append(module, entrySize, 2);
    Append(module, 3, 2);  // section count
    Append(module, 2, 2);  // the names section's index
    module.insert(module.end(), section.begin(), section.end());
    Append(module, names);

    const auto entry = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
        Append(module, name, 4);
        Append(module, type, 4);
        Append(module, 0, address);  // flags
        Append(module, 0, address);  // address
        Append(module, offset, address);
        Append(module, size, address);
        module.resize(module.size() + entrySize - 8 - 4 * static_cast<size_t>(address), 0);  // link to entry size
    };
    entry(0, 0, 0, 0);
    entry(1, 1, sectionAt, section.size());
    entry(static_cast<uint32_t>(2 + shell::kResourceSectionName.size()), 3, namesAt, names.size());
    return module;
}

std::vector<Bytes> MakeSeeds() {
    const Bytes frame = Frame(kSeedScript);
    return {fuzz_support::BytesOf(kSeedScript), ModuleWithSection(1, frame), ModuleWithSection(2, frame)};
}

const std::filesystem::path& ModuleFile() {
    static const std::filesystem::path file = fuzz_support::UniqueFile(".so");
    return file;
}

std::optional<std::vector<shell::ResourceCatalogue>> ReadModule(const Bytes& bytes) {
    fuzz_support::WriteFile(ModuleFile(), bytes);
    return shell::ReadModuleResources(ModuleFile());
}

bool SameTexts(const shell::ResourceCatalogue& a, const shell::ResourceCatalogue& b) {
    return a.StringTables() == b.StringTables() && a.Dialogs().size() == b.Dialogs().size() &&
           a.Menus().size() == b.Menus().size();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    (void)ReadModule(input);

    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::optional<shell::ResourceCatalogue> parsed;
    try {
        parsed = shell::ParseResourceScript(script);
    } catch (const shell::ResourceScriptError& error) {
        if (std::string_view(error.what()).empty()) Fault("a refused script without a reason");
    }
    for (int elfClass : {1, 2}) {
        const auto fromModule = ReadModule(ModuleWithSection(elfClass, Frame(script)));
        if (parsed.has_value() != fromModule.has_value()) Fault("a module reads otherwise than its script");
        if (parsed && (fromModule->size() != 1 || !SameTexts(*parsed, fromModule->front())))
            Fault("a module gives other texts than its script");
    }
    return 0;
}
