#include "app/technics/ParamList.h"

#include "app/technics/Archive.h"

namespace technics {

namespace {

// Each triple takes at least its three one-byte length prefixes.
constexpr std::uint64_t kSmallestTriple = 3;

}  // namespace

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

int ParamList::Read(Archive& archive, std::int16_t) {
    triples_.clear();
    const std::uint32_t count = archive.ReadCount(kSmallestTriple);
    for (std::uint32_t i = 0; i < count; ++i) {
        ParamTriple triple;
        triple.group = archive.ReadString();
        triple.key = archive.ReadString();
        triple.value = archive.ReadString();
        triples_.push_back(std::move(triple));
    }
    return 1;
}

int ParamList::Write(Archive& archive) const {
    archive.WriteInt32(Count());
    for (const ParamTriple& triple : triples_) {
        archive.WriteString(triple.group);
        archive.WriteString(triple.key);
        archive.WriteString(triple.value);
    }
    return 1;
}

void ParamList::SetParam(std::string_view group, std::string_view key, std::string_view value) {
    ParamTriple triple{UpperCased(group), UpperCased(key), UpperCased(value)};
    for (ParamTriple& stored : triples_) {
        if (stored.group == triple.group && stored.key == triple.key) {
            stored.value = std::move(triple.value);
            return;
        }
    }
    triples_.push_back(std::move(triple));
}

std::string ParamList::GetParam(std::string_view group, std::string_view key, std::string_view defaultValue) {
    const std::string upperGroup = UpperCased(group);
    const std::string upperKey = UpperCased(key);
    for (const ParamTriple& stored : triples_)
        if (stored.group == upperGroup && stored.key == upperKey) return stored.value;
    triples_.push_back({upperGroup, upperKey, UpperCased(defaultValue)});
    return std::string(defaultValue);
}

}  // namespace technics
