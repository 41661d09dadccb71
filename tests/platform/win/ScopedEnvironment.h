/*
 * Saves a variable's value at the first Set of its name and writes it back in the destructor, an
 * unset variable being unset again.
 */
#pragma once
// Sets environment variables for one test and puts back what was there before.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) Apply(name, value);
    }

    // std::nullopt unsets the variable.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Later calls for the same name save nothing, so the value restored is the one from before
        // the first Set, not one from in between.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace testing_support
