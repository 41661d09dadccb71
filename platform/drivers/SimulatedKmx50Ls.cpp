// The simulated kmx50ls library: every entry logs its call and answers what the test set.
// Built whole and without Kmx50_init_board (KMX50LS_WITHOUT_INIT).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/drivers/SimulatedLibrary.h"
#include "platform/drivers/kmx50ls.h"

namespace {

drv::SimulatedLibrary& Lib() {
    static drv::SimulatedLibrary library;
    return library;
}

constexpr int kNameBytes = 256;
// Names are "WORK<n>" unless a test asks for a long one.
std::string FileName(int number) {
    const int length = Lib().Answer("name_length", -1);
    return length < 0 ? "WORK" + std::to_string(number) : std::string(static_cast<std::size_t>(length), 'N');
}

}  // namespace

SIMULATED_LIBRARY_CONTROL(Kmx50_, Lib())

#ifndef KMX50LS_WITHOUT_INIT
int Kmx50_init_board(void) { return Lib().Call(__func__); }
#endif
int Kmx50_on_comm(int on) { return Lib().Call(__func__, on); }
int Kmx50_open_link(int port, int baudRate) { return Lib().Call(__func__, port, baudRate); }
int Kmx50_close_link(int flag) { return Lib().Call(__func__, flag); }
int Kmx50_compile_work_file(const char* path) { return Lib().Call(__func__, path ? path : "(null)"); }
int Kmx50_del_all_file(void) { return Lib().Call(__func__); }
int Kmx50_download_work_file(const char* path) { return Lib().Call(__func__, path ? path : "(null)"); }
int Kmx50_get_file_num(int* first, int* fileCount) {
    if (first) *first = 0;
    if (fileCount) *fileCount = Lib().Answer("file_count");
    return Lib().Call(__func__);
}
int Kmx50_open_file(unsigned char fileNumber, int* size, char* name) {
    if (size) *size = 100 * fileNumber;
    if (name) {
        const std::string text = FileName(fileNumber);
        // Like the controller's own library: the name fills the buffer and stops, terminated only
        // when it is shorter.
        std::memcpy(name, text.c_str(), std::min<std::size_t>(text.size() + 1, kNameBytes));
    }
    return Lib().Call(__func__, static_cast<int>(fileNumber));
}
int Kmx50_control_func(int code) { return Lib().Call(__func__, code); }
int Kmx50_del_file(int fileNumber) { return Lib().Call(__func__, fileNumber); }
