/*
 * Loads the controller library and points a set of function slots at its entries. Bind drops any
 * earlier library first, so handle and slots belong together, and a failed bind leaves both empty.
 */
#include "tools/Kmx40Ver/Kmx50Binder.h"

#include <dlfcn.h>

#include "platform/drivers/TrustedLibrary.h"
#include "platform/win/DataFolder.h"

namespace kmx40ver {

namespace {

template <class Function>
void Look(void* library, const char* name, Function& slot) {
    // dlsym gives null for a missing name, which leaves the slot empty.
    slot = reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

Kmx50Binder::~Kmx50Binder() { Release(); }

void Kmx50Binder::Release() {
    if (library_) dlclose(library_);
    library_ = nullptr;
    // The slots point into the library just closed, so they must not outlive it.
    static_cast<Kmx50Entries&>(*this) = Kmx50Entries{};
}

int Kmx50Binder::Bind(const std::filesystem::path& folder) {
    Release();
    file_ = (folder.empty() ? win::ProgramFolder() : folder) / kLibraryFile;
    library_ = drv::LoadTrustedLibrary(file_, &failure_);
    if (!library_) return -1;
    Look(library_, "Kmx50_init_board", init_board);
    if (!init_board) {
        // Written before Release, which leaves failure_ and file_ alone for the caller to read.
        failure_ = file_.string() + " has no Kmx50_init_board";
        Release();
        return -1;
    }
    Look(library_, "Kmx50_set_comm", set_comm);
    Look(library_, "Kmx50_open_link", open_link);
    Look(library_, "Kmx50_close_link", close_link);
    Look(library_, "Kmx50_get_lib_ver", get_lib_ver);
    Look(library_, "Kmx50_get_board_ver", get_board_ver);
    Look(library_, "Kmx50_get_hdw_ver", get_hdw_ver);
    Look(library_, "Kmx50_get_input", get_input);
    Look(library_, "Kmx50_get_servo_watch", get_servo_watch);
    Look(library_, "Kmx50_set_output", set_output);
    Look(library_, "Kmx50_control_func", control_func);
    return 0;
}

}  // namespace kmx40ver
