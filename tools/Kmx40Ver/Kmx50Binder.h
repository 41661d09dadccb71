#pragma once
// The binding of the outside controller library kmx50ls ("kmx50ls.dll" on the controller's own
// platform, libkmx50ls.so here): loaded by absolute path from the program's folder, refused when
// others could have written it, and its entries looked up by their plain names. Binding fails
// when the file cannot be loaded or has no Kmx50_init_board; other missing entries leave their
// slot empty, and the callers call only the slots they find filled.
#include <filesystem>
#include <string>

namespace kmx40ver {

// One slot per entry the version tool calls; empty when the library lacks it.
struct Kmx50Entries {
    int (*set_comm)(int) = nullptr;
    int (*open_link)(int, int) = nullptr;
    int (*init_board)() = nullptr;
    int (*close_link)(int) = nullptr;
    unsigned (*get_lib_ver)() = nullptr;
    unsigned (*get_board_ver)() = nullptr;
    unsigned (*get_hdw_ver)() = nullptr;
    int (*get_input)(unsigned*) = nullptr;
    int (*get_servo_watch)(double*) = nullptr;
    int (*set_output)(int, int) = nullptr;
    int (*control_func)(int) = nullptr;
};

class Kmx50Binder : public Kmx50Entries {
public:
    static constexpr const char* kLibraryFile = "libkmx50ls.so";

    Kmx50Binder() = default;
    ~Kmx50Binder();
    Kmx50Binder(const Kmx50Binder&) = delete;
    Kmx50Binder& operator=(const Kmx50Binder&) = delete;

    // 0, or -1 with the library released again; `folder` empty: the program's folder.
    int Bind(const std::filesystem::path& folder = {});
    bool Bound() const { return library_ != nullptr; }
    // The file looked for, for the messages that name it.
    const std::filesystem::path& File() const { return file_; }
    const std::string& Failure() const { return failure_; }

private:
    void Release();

    void* library_ = nullptr;
    std::filesystem::path file_;
    std::string failure_;
};

}  // namespace kmx40ver
