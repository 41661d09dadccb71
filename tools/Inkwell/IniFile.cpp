#include "tools/Inkwell/IniFile.h"

#include <algorithm>
#include <optional>

#include "shell/settings/NumberText.h"

namespace inkwell {
namespace {

// The first byte of a double-byte character of the Chinese code page; its second byte is text,
// whatever it is.
bool IsLeadByte(unsigned char byte) { return byte >= 0x81; }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Removes white space at both ends. A blank that is the second byte of a double-byte character
// belongs to that character and stays.
void Trim(std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin])) ++begin;
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const std::size_t length = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (length == 2 || !IsWhiteSpace(text[i])) end = std::min(i + length, text.size());
        i += length;
    }
    text = text.substr(begin, end - begin);
}

// One pass over the file's bytes. Three strings are being filled (key, value and section name);
// each byte goes to the one that is the target.
class IniReader {
public:
    explicit IniReader(SectionTable& sections) : sections_(sections) {}

    void Read(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char byte = bytes[i];
            switch (byte) {
            case '\r':
            case '\n':
                EndLine();
                break;
            case ';':
                EndLine();
                i = RemarkEnd(bytes, i);
                break;
            case '=':
                StartValue();
                break;
            case '[':
                OpenHeader();
                break;
            case ']':
                CloseHeader();
                break;
            default:
                if (!IsLeadByte(static_cast<unsigned char>(byte))) {
                    target_->push_back(byte);
                } else if (i + 1 < bytes.size()) {
                    target_->append(bytes.substr(i, 2));
                    ++i;
                } else {
                    i = bytes.size();  // a lead byte without its second byte ends the file
                }
            }
        }
        EndLine();
    }

private:
    // Stores the line's key in the current section; a key above the first header has none.
    void EndLine() {
        Trim(key_);
        Trim(value_);
        if (!key_.empty() && section_) {
            KeyTable& keys = sections_.At(*section_);
            keys.At(keys.PositionOf(key_)) = value_;
        }
        key_.clear();
        value_.clear();
        target_ = &key_;
    }

    // The position of the last byte of a remark: the one before the next line break.
    static std::size_t RemarkEnd(std::string_view bytes, std::size_t semicolon) {
        const std::size_t lineBreak = bytes.find_first_of("\r\n", semicolon + 1);
        return (lineBreak == std::string_view::npos ? bytes.size() : lineBreak) - 1;
    }

    // A second "=" on a line starts the value afresh.
    void StartValue() {
        value_.clear();
        target_ = &value_;
    }

    void OpenHeader() {
        Trim(key_);
        Trim(value_);
        if (!key_.empty() || !value_.empty()) {
            target_->push_back('[');
            return;
        }
        sectionName_.clear();
        target_ = &sectionName_;
    }

    // A header read again starts its section anew, in the place it first had.
    void CloseHeader() {
        Trim(sectionName_);
        if (target_ != &sectionName_ || sectionName_.empty()) {
            target_->push_back(']');
            return;
        }
        section_ = sections_.PositionOf(sectionName_);
        sections_.At(*section_).Clear();
        target_ = &key_;
    }

    SectionTable& sections_;
    std::string key_;
    std::string value_;
    std::string sectionName_;
    std::string* target_ = &key_;
    std::optional<std::size_t> section_;  // the current key table
};

}  // namespace

void CIniFile::Load(std::string_view bytes) { IniReader(sections_).Read(bytes); }

std::string CIniFile::Save() const {
    std::string text;
    for (const auto& [section, keys] : sections_.Entries()) {
        text += "[" + section + "]\r\n";
        for (const auto& [key, value] : keys.Entries()) text += key + "=" + value + "\r\n";
    }
    return text;
}

void CIniFile::Clear() { sections_.Clear(); }

void CIniFile::SelectSection(std::string_view section) { current_ = section; }

bool CIniFile::GetString(std::string_view key, std::string& value) const {
    const KeyTable* keys = sections_.Find(current_);
    const std::string* found = keys ? keys->Find(key) : nullptr;
    if (!found) return false;
    value = *found;
    return true;
}

bool CIniFile::GetInt(std::string_view key, int32_t& value) const {
    std::string text;
    if (!GetString(key, text)) return false;
    value = shell::ParseInt(text);
    return true;
}

bool CIniFile::GetDouble(std::string_view key, double& value) const {
    std::string text;
    if (!GetString(key, text)) return false;
    value = shell::ParseDouble(text);
    return true;
}

bool CIniFile::SetString(std::string_view key, std::string_view value) {
    const std::size_t sectionCount = sections_.Entries().size();
    KeyTable& keys = sections_.At(sections_.PositionOf(current_));
    const std::size_t keyCount = keys.Entries().size();
    std::string& stored = keys.At(keys.PositionOf(key));
    // A new section or key is a change even when the value is empty.
    const bool added = sections_.Entries().size() != sectionCount || keys.Entries().size() != keyCount;
    if (stored == value) return added;
    stored = value;
    return true;
}

}  // namespace inkwell
