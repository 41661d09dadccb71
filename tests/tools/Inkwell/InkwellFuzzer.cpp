// libFuzzer entry: the input is a whole settings file. What the model reads from it must write
// back to text that reads as the same model, written the same way again, and every key must read
// back through the library's file access as the model holds it.
#include <string>

#include "tests/support/FuzzSupport.h"
#include "tools/Inkwell/IniFile.h"
#include "tools/Inkwell/IniFileAccess.h"

namespace {

using fuzz_support::Fault;

std::vector<fuzz_support::Bytes> MakeSeeds() {
    using fuzz_support::BytesOf;
    return {
        BytesOf("[SetupDriver]\r\nFile0=KMX7720.INF\r\nFile1=EZUSB.SYS\r\n[UnloadDevice]\r\nDeviceNum=2\r\nDevice0="
                "KMX7720 Driver\r\n"),
        BytesOf("x=above\r\n[ A ]\r\nk = a=b ; remark\r\nlone\r\n[a]k=1\r\n[A]\r\nk[1]=v[2]\r\n[T\r\nlast=1"),
        BytesOf("[\xB0\x5D]\r\nk=\xB0\x5B\xB1\x3D\r\n\xC4\x3D=\x81\x3B\r\nb=\x81\x20\r\nend=\x81"),
        BytesOf("[]]\r\n[ ]\r\n[]x]\r\n=v\r\n[S]\nn=-2147483649\nf=1e999\ng=+.5e-400\n"),
    };
}

const std::string kFileName = "fuzz.ini";

void CheckAccessReads(const inkwell::CIniFile& model, const fuzz_support::Bytes& bytes) {
    fuzz_support::WriteFile(fuzz_support::Folder() / kFileName, bytes);
    inkwell::CIniFileAccess access;
    access.SetFileName(kFileName.c_str());
    std::string buffer;
    for (const auto& [section, keys] : model.Sections().Entries()) {
        for (const auto& [key, value] : keys.Entries()) {
            // A name holding a zero byte cannot be asked for through a C string.
            if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) continue;
            buffer.assign(value.size() + 1, '?');
            const int length =
                access.ReadItemStr(section.c_str(), key.c_str(), buffer.data(), static_cast<int>(buffer.size()));
            if (length != static_cast<int>(value.size()) ||
                buffer.compare(0, value.size() + 1, value.c_str(), value.size() + 1) != 0)
                Fault("a key reads back otherwise through the file access: [" + section + "] " + key);
            int32_t integer = 0;
            float real = 0;
            if (access.ReadItemInt(section.c_str(), key.c_str(), &integer) != 0 ||
                access.ReadItemFloat(section.c_str(), key.c_str(), &real) != 0)
                Fault("a key found as text is not found as a number");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    fuzz_support::UsePrivateDataFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    inkwell::CIniFile model;
    model.Load(text);
    const std::string written = model.Save();
    inkwell::CIniFile reread;
    reread.Load(written);
    if (!(reread.Sections() == model.Sections())) Fault("the written text reads as another model");
    if (reread.Save() != written) Fault("writing the model again changes the text");
    CheckAccessReads(model, fuzz_support::Bytes(data, data + size));
    return 0;
}
