#pragma once
// A table of creators by type name, names compared without case: the settings name a type, the
// table makes it, and drivers and tests register their own types.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/machine/base/MachineSettings.h"

namespace machine {

template <class Creator>
class NamedCreators {
public:
    struct Entry {
        std::string typeName;
        Creator creator;
    };

    explicit NamedCreators(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    // Adds the creator, or replaces the one registered under that name.
    void Register(std::string_view typeName, Creator creator) {
        if (auto* entry = Find(typeName)) {
            entry->creator = creator;
            return;
        }
        entries_.push_back({std::string(typeName), creator});
    }

    Entry* Find(std::string_view typeName) {
        for (auto& entry : entries_)
            if (SameTextIgnoringCase(entry.typeName, typeName)) return &entry;
        return nullptr;
    }

private:
    std::vector<Entry> entries_;
};

}  // namespace machine
