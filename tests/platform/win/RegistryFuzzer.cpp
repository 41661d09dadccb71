// libFuzzer entry: the input is a whole registry store file, as a person may have edited it. Its
// keys and values are read through the registry functions; the store's document must write back
// to text that reads as the same keys and values without a bad line.
#include <string>
#include <vector>

#include "platform/win/DataFolder.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryDocument.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;
using win::RegistryRoot;
using win::detail::RegistryDocument;

std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "\\" + name; }

// Walks the keys below keyPath through the functions; every key listed exists, and every value
// listed reads as exactly one of the two types. Returns the number of keys seen.
std::size_t WalkKeys(RegistryRoot root, const std::string& keyPath, int depth) {
    if (depth > 10000) Fault("keys nest without end");
    if (!win::RegKeyExists(root, keyPath)) Fault("a listed key does not exist: " + keyPath);
    for (const std::string& name : win::RegEnumValueNames(root, keyPath)) {
        const bool isString = win::RegGetString(root, keyPath, name).has_value();
        const bool isDword = win::RegGetDword(root, keyPath, name).has_value();
        if (isString == isDword) Fault("a listed value does not read as one type: " + keyPath);
    }
    std::size_t count = 1;
    for (const std::string& name : win::RegEnumSubkeys(root, keyPath))
        count += WalkKeys(root, Join(keyPath, name), depth + 1);
    return count;
}

std::vector<fuzz_support::Bytes> MakeSeeds() {
    using fuzz_support::BytesOf;
    return {
        BytesOf("; Orvane registry store.\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvane]\r\n@=\"default\"\r\n"
                "\"Recent File 1\"=\"/home/me/part.dwg\"\r\n\"TabBarSize\"=dword:00000010\r\n"),
        BytesOf("[HKEY_CLASSES_ROOT\\CLSID\\{E982C295-6655-4A1C-A4A0-BB2444306FC5}\\InprocServer32]\n@=\"libUx.so\"\n"
                "[hkey_classes_root\\Ux.ZvApplication\\CurVer]\n@=\"Ux.ZvApplication.1\"\n"),
        BytesOf("[HKEY_LOCAL_MACHINE\\a%25b%0a\\\\c]\r\n\"q\\\"\\\\\\n\\r\\t\\x01\"=\"\\x7f\"\r\n@=dword:ffffffff\r\n"
                "bad line\r\n[HKEY_NOWHERE\\x]\r\n\"v\"=\"w\"\r\n"),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The store is always "registry.ini" in the user's configuration folder: here the private
    // data folder of this process.
    fuzz_support::WriteFile(win::UserConfigFolder() / "registry.ini", {data, size});
    for (const RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine})
        WalkKeys(root, "", 0);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RegistryDocument document = RegistryDocument::Parse(text);
    const std::string written = document.Serialize();
    const RegistryDocument reread = RegistryDocument::Parse(written);
    if (reread.HasMalformedLines()) Fault("the written store has lines it cannot read");
    if (reread.Serialize() != written) Fault("the written store reads as other keys or values");
    return 0;
}
