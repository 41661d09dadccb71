#pragma once
// The binding of the variant controller's library kmx40ra, loaded by name from the program's
// folder: the module handle and one entry point per name of the library's table, each resolved
// by its plain name. Call<entry> answers -1 without calling when the entry is missing.
#include <array>
#include <cstddef>
#include <filesystem>

#include "platform/drivers/kmx40ra.h"

namespace machine {

enum class RaEntry : std::size_t {
#define KMX40RA_ENUM_ENTRY(name) name,
    KMX40RA_ENTRIES(KMX40RA_ENUM_ENTRY)
#undef KMX40RA_ENUM_ENTRY
        kCount
};

template <RaEntry>
struct RaSignature;
#define KMX40RA_SIGNATURE(name)         \
    template <>                         \
    struct RaSignature<RaEntry::name> { \
        using type = decltype(&::name); \
    };
KMX40RA_ENTRIES(KMX40RA_SIGNATURE)
#undef KMX40RA_SIGNATURE

class Kmx40RaBinding {
public:
    // The library's file in the program's folder.
    static constexpr const char* kLibraryName = "libkmx40ra.so";

    Kmx40RaBinding() = default;
    ~Kmx40RaBinding();
    Kmx40RaBinding(const Kmx40RaBinding&) = delete;
    Kmx40RaBinding& operator=(const Kmx40RaBinding&) = delete;

    // Loads the library and resolves the entries: 0, or -1 when it cannot be loaded or has no
    // ra_init_board (then nothing stays loaded). Shows no message.
    int Bind(const std::filesystem::path& library);
    // Frees the library when it is loaded.
    void Unbind();
    bool IsBound() const { return library_ != nullptr; }
    bool Has(RaEntry entry) const { return entries_[static_cast<std::size_t>(entry)] != nullptr; }

    template <RaEntry E, class... Args>
    int Call(Args... args) const {
        const auto entry = reinterpret_cast<typename RaSignature<E>::type>(entries_[static_cast<std::size_t>(E)]);
        return entry ? entry(args...) : -1;
    }

private:
    void* library_ = nullptr;
    std::array<void*, static_cast<std::size_t>(RaEntry::kCount)> entries_{};
};

}  // namespace machine
