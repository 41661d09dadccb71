#pragma once
#include <stdexcept>
#include <string>

namespace fonts {

// A font file that cannot be opened or read, or a font configuration that cannot be loaded.
class FontError : public std::runtime_error {
public:
    explicit FontError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fonts
