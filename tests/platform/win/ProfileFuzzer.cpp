// libFuzzer entry: the input is a whole profile (INI) file. It is read through the profile
// functions as every setting is; its document must write back to text that reads as the same
// settings, and a key set or deleted in the document must change that key and nothing else; a
// write held in a batch must read back and reach the file as that change.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/AsciiText.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Profile.h"
#include "platform/win/ProfileDocument.h"
#include "platform/win/ProfileWriteBack.h"
#include "platform/win/TextCodec.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;
using win::detail::ProfileDocument;

// Every setting that can be read, by section and key as they are listed.
using Settings = std::vector<std::pair<std::string, win::ProfileKeyValues>>;

Settings SettingsOf(const ProfileDocument& document) {
    Settings settings;
    for (const std::string& section : document.SectionNames())
        settings.emplace_back(section, document.SectionEntries(section));
    return settings;
}

// The value each (section, key) reads as, first copies only.
std::map<std::pair<std::string, std::string>, std::string> ValuesOf(const ProfileDocument& document) {
    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const auto& [section, entries] : SettingsOf(document))
        for (const auto& [key, value] : entries)
            if (const std::string* found = document.FindValue(section, key)) values[{section, key}] = *found;
    return values;
}

ProfileDocument Reread(const ProfileDocument& document) { return ProfileDocument::Parse(document.Serialize()); }

bool Writable(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == name.npos;
}

// A change through the document: the key reads as set (or is gone) after the text is read again,
// and every other setting reads as before.
template <class Change>
void CheckChange(const ProfileDocument& original, const std::string& section, const std::string& key,
                 const std::string* expected, Change change) {
    ProfileDocument document = original;
    change(document);
    const ProfileDocument reread = Reread(document);
    const std::string* found = reread.FindValue(section, key);
    if (expected ? !found || *found != *expected : found != nullptr)
        Fault("a changed key does not read back as changed: [" + section + "] " + key);
    auto before = ValuesOf(original);
    auto after = ValuesOf(reread);
    const auto lower = [](std::string text) {
        for (char& c : text) c = win::detail::ToLowerAscii(c);
        return text;
    };
    // Other settings compare by name without case, as they are found.
    const auto others = [&](const auto& values) {
        std::map<std::pair<std::string, std::string>, std::string> kept;
        for (const auto& [name, value] : values)
            if (lower(name.first) != lower(section) || lower(name.second) != lower(key))
                kept.try_emplace({lower(name.first), lower(name.second)}, value);
        return kept;
    };
    if (others(before) != others(after)) Fault("changing [" + section + "] " + key + " changed other settings");
}

const std::filesystem::path& InputFile() {
    static const std::filesystem::path file = fuzz_support::UniqueFile(".ini");
    return file;
}

std::vector<fuzz_support::Bytes> MakeSeeds() {
    using fuzz_support::BytesOf;
    return {
        BytesOf("[Settings]\r\nLanguage=1\r\nTabBarSize=16\r\n\r\n[Recent]\r\nFile1=/home/me/part.dwg\r\n"),
        BytesOf("; comment\nkey=above\n[ A ]\n a = ' quoted ' \n;x=1\n[a]\nb=second section\n[B]\nnoequals\n=v\n"),
        BytesOf("\xEF\xBB\xBF[\xE4\xB8\xAD\xE6\x96\x87]\r\n\xE5\x90\x8D=\xE5\x80\xBC\r\n"),
        BytesOf("[\xD6\xD0\xCE\xC4]\r\n\xC3\xFB=\xD6\xB5\r\n"),  // CP936
        BytesOf("[S]\r\nn=-2147483649\r\nm=+12abc\r\nq=\"a\"\r\n[S2]\r\n[S3]\r\n\r\n\r\n"),
    };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProfileDocument document = ProfileDocument::Parse(text);

    // The functions read what the document holds.
    fuzz_support::WriteFile(InputFile(), {data, size});
    const auto names = win::GetPrivateProfileSectionNames(InputFile());
    if (names != document.SectionNames()) Fault("the file lists other sections than its document");
    for (const std::string& section : names) {
        const auto entries = win::GetPrivateProfileSection(section, InputFile());
        if (entries != document.SectionEntries(section)) Fault("a section lists other keys than its document");
        for (const auto& [key, value] : entries) {
            (void)win::GetPrivateProfileString(section, key, "default", InputFile());
            (void)win::GetPrivateProfileInt(section, key, 7, InputFile());
        }
    }

    // The text written back reads as the same settings, and is written the same way again.
    const ProfileDocument reread = Reread(document);
    if (SettingsOf(reread) != SettingsOf(document)) Fault("the written text reads as other settings");
    if (reread.Serialize() != document.Serialize()) Fault("writing the text again changes it");

    // Changes through the document, on the first key of the first section (as the writers call
    // them, with names already trimmed and checked) and on a new key and section.
    const Settings settings = SettingsOf(document);
    const std::string value = "fuzz value";
    if (!settings.empty() && Writable(settings.front().first)) {
        const std::string& section = settings.front().first;
        CheckChange(document, section, "FuzzNewKey", &value,
                    [&](ProfileDocument& d) { d.SetValue(section, "FuzzNewKey", value); });
        if (!settings.front().second.empty()) {
            const std::string& key = settings.front().second.front().first;
            CheckChange(document, section, key, &value, [&](ProfileDocument& d) { d.SetValue(section, key, value); });
            CheckChange(document, section, key, nullptr, [&](ProfileDocument& d) { d.DeleteKey(section, key); });
        }
    }
    CheckChange(document, "Fuzz New Section", "k", &value,
                [&](ProfileDocument& d) { d.SetValue("Fuzz New Section", "k", value); });

    // A write held in a batch reads back at once, and the batch's end writes the file as the
    // document's own change gives it. A file that does not decode is never written.
    const bool writable = win::IsDecodableText(text);
    {
        const win::ProfileWriteBatch batch;
        if (win::WritePrivateProfileString("Fuzz Held", "k", value, InputFile()) != writable)
            Fault(writable ? "a held write was refused" : "a file that does not decode took a write");
        if (writable && win::GetPrivateProfileString("Fuzz Held", "k", "", InputFile()) != value)
            Fault("a held write does not read back");
    }
    ProfileDocument changed = document;
    const std::string expected =
        writable && changed.SetValue("Fuzz Held", "k", value) ? changed.Serialize() : std::string(text);
    if (win::detail::ReadWholeFile(InputFile()).bytes != expected) Fault("the batch wrote other text than its change");
    return 0;
}
