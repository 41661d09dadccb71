/*
 * Holds a profile's text as a list of lines and answers lookups from an index built over them.
 * Parse decodes and splits the bytes and Serialize joins the lines again; in between, the lines
 * are the truth and the index is only derived from them. Each edit finds its target through the
 * index, alters the lines and then rebuilds the whole index, so line numbers and pointers taken
 * from the index hold only until the next rebuild.
 */
#include "platform/win/ProfileDocument.h"

#include <algorithm>

#include "platform/win/AsciiText.h"
#include "platform/win/TextCodec.h"

namespace win::detail {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The views point into the line that was classified, so they must be copied before that line
// changes or goes away, as Reindex does.
struct ClassifiedLine {
    enum class Kind { Other, SectionHeader, KeyValue };
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

// Comments (';'), blank lines, "[" lines without "]" and lines without "=" are Other: they are
// kept but carry no setting.
ClassifiedLine ClassifyLine(std::string_view line) {
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == ';') return {};
    if (text.front() == '[') {
        // The last bracket closes the name and whatever follows it is ignored: "[Main] x" gives
        // "Main", while "[a]b]" gives "a]b".
        const size_t close = text.rfind(']');
        if (close == std::string_view::npos) return {};
        return {ClassifiedLine::Kind::SectionHeader, TrimBlanks(text.substr(1, close - 1)), {}};
    }
    // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c". Nothing after
    // it is taken as a comment: a ';' there belongs to the value.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view key = TrimBlanks(text.substr(0, equals));
    if (key.empty()) return {};
    return {ClassifiedLine::Kind::KeyValue, key, TrimBlanks(text.substr(equals + 1))};
}

// A final line end adds no empty line: "a\r\nb\n" gives "a" and "b", whereas "a\n\n" gives "a" and
// "".
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument document;
    document.hasByteOrderMark_ = bytes.starts_with(kByteOrderMark);
    if (document.hasByteOrderMark_) bytes.remove_prefix(kByteOrderMark.size());
    document.lines_ = SplitLines(DecodeExternalText(bytes));
    document.Reindex();
    return document;
}

// The last line gets a line end too, so a file with bare LF ends, or none at its end, comes out
// with different bytes even when nothing was changed.
std::string ProfileDocument::Serialize() const {
    std::string text(hasByteOrderMark_ ? kByteOrderMark : std::string_view());
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void ProfileDocument::Reindex() {
    sections_.clear();
    firstSectionByName_.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ClassifiedLine line = ClassifyLine(lines_[i]);
        if (line.kind == ClassifiedLine::Kind::SectionHeader) {
            if (!sections_.empty()) sections_.back().endLine = i;
            sections_.push_back({std::string(line.name), i, lines_.size(), {}, {}});
            // try_emplace leaves an existing name alone, so the first of several sections with one
            // name is the one found; the same holds for repeated keys below.
            firstSectionByName_.try_emplace(ToLowerAscii(line.name), sections_.size() - 1);
        } else if (line.kind == ClassifiedLine::Kind::KeyValue && !sections_.empty()) {
            // Keys above the first section belong to no section and are never found.
            Section& section = sections_.back();
            section.entries.push_back({std::string(line.name), std::string(line.value), i});
            section.firstEntryByKey.try_emplace(ToLowerAscii(line.name), section.entries.size() - 1);
        }
    }
}

const ProfileDocument::Section* ProfileDocument::FindSection(std::string_view name) const {
    const auto found = firstSectionByName_.find(ToLowerAscii(name));
    return found == firstSectionByName_.end() ? nullptr : &sections_[found->second];
}

const ProfileDocument::Entry* ProfileDocument::FindEntry(const Section& section, std::string_view key) const {
    const auto found = section.firstEntryByKey.find(ToLowerAscii(key));
    return found == section.firstEntryByKey.end() ? nullptr : &section.entries[found->second];
}

size_t ProfileDocument::EndOfContent(const Section& section) const {
    size_t end = section.endLine;
    while (end > section.headerLine + 1 && TrimBlanks(lines_[end - 1]).empty()) --end;
    return end;
}

// The pointer leads into the index and is lost at the next change of the document.
const std::string* ProfileDocument::FindValue(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    const Entry* entry = found ? FindEntry(*found, key) : nullptr;
    return entry ? &entry->value : nullptr;
}

ProfileKeyValues ProfileDocument::SectionEntries(std::string_view section) const {
    ProfileKeyValues keyValues;
    if (const Section* found = FindSection(section))
        for (const Entry& entry : found->entries) keyValues.emplace_back(entry.key, entry.value);
    return keyValues;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    // Comparing addresses lists a repeated name once, at its first section, which is the one that
    // lookups use.
    for (const Section& section : sections_)
        if (FindSection(section.name) == &section) names.push_back(section.name);
    return names;
}

void ProfileDocument::AppendSection(std::string_view name, const std::vector<std::string>& body) {
    if (!lines_.empty() && !TrimBlanks(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(name) + "]");
    lines_.insert(lines_.end(), body.begin(), body.end());
    Reindex();
}

// The numbers refer to the lines before anything is removed, so marking first lets them come in
// any order or twice. Each must be below the line count.
void ProfileDocument::EraseLines(const std::vector<size_t>& lineNumbers) {
    std::vector<bool> erase(lines_.size(), false);
    for (size_t line : lineNumbers) erase[line] = true;
    std::vector<std::string> kept;
    kept.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!erase[i]) kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
    Reindex();
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const Section* found = FindSection(section);
    if (!found) {
        AppendSection(section, {KeyLine(key, value)});
        return true;
    }
    if (const Entry* entry = FindEntry(*found, key)) {
        // The key keeps the spelling it was first written with.
        std::string line = KeyLine(entry->key, value);
        // Whole lines are compared, not values: setting "Key = 1" to 1 rewrites it as "Key=1" and
        // counts as a change.
        if (line == lines_[entry->line]) return false;
        lines_[entry->line] = std::move(line);
    } else {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(EndOfContent(*found)), KeyLine(key, value));
    }
    Reindex();
    return true;
}

bool ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
    const Section* found = FindSection(section);
    if (!found) return false;
    // Every copy of the key goes, so that a later duplicate does not show through.
    std::vector<size_t> doomed;
    for (const Entry& entry : found->entries)
        if (EqualsIgnoreCaseAscii(entry.key, key)) doomed.push_back(entry.line);
    if (doomed.empty()) return false;
    EraseLines(doomed);
    return true;
}

// Sections that repeat the name go as well, or the next one would take the place of the first in
// lookups. Each loses its comments and blank lines up to the next header.
bool ProfileDocument::DeleteSection(std::string_view section) {
    std::vector<size_t> doomed;
    for (const Section& candidate : sections_)
        if (EqualsIgnoreCaseAscii(candidate.name, section))
            for (size_t line = candidate.headerLine; line < candidate.endLine; ++line) doomed.push_back(line);
    if (doomed.empty()) return false;
    EraseLines(doomed);
    return true;
}

bool ProfileDocument::ReplaceSection(std::string_view section, const ProfileKeyValues& keyValues) {
    std::vector<std::string> body;
    for (const auto& [key, value] : keyValues) body.push_back(KeyLine(key, value));
    const Section* found = FindSection(section);
    if (!found) {
        AppendSection(section, body);
        return true;
    }
    // Keys are taken out and put back even when they are the same, so only a comparison with the
    // old lines tells whether anything changed.
    const std::vector<std::string> before = lines_;
    // Comments and other lines of the section stay where they are; only its keys are replaced.
    std::vector<size_t> keyLines;
    for (const Entry& entry : found->entries) keyLines.push_back(entry.line);
    EraseLines(keyLines);
    // EraseLines has rebuilt the index, so the section is looked up again rather than through the
    // old pointer; its header was not erased, so it is found. The new keys follow the comments
    // that remain: "[A]", "x=1", "; note" given x=2 becomes "[A]", "; note", "x=2".
    const size_t insertAt = EndOfContent(*FindSection(section));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), body.begin(), body.end());
    Reindex();
    return lines_ != before;
}

}  // namespace win::detail
