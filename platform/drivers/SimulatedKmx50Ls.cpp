// The simulated kmx50ls library: every entry logs its call and answers what the test set.
// Built whole and without Kmx50_init_board (KMX50LS_WITHOUT_INIT).
//
// Behind the calls, a stand-in for the controller's file store: compiling writes "<NAME>.MOL"
// beside the source, a download stores a file under the file name of its path (after the others,
// whatever names they have), a delete removes one and numbers the files after it one lower, as
// the controller does. Files the store did not get by a download are named "WORK<n>". Answers
// the tests may set besides each entry's own result: "file_count" (the count reported instead of
// the store's), "downloads_kept" (1: a download leaves the count as it was) and
// "file_num_failures_after_download" (the next n counts after a download fail).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drivers/SimulatedLibrary.h"
#include "platform/drivers/kmx50ls.h"

namespace {

drv::SimulatedLibrary& Lib() {
    static drv::SimulatedLibrary library;
    return library;
}

constexpr int kNameBytes = 256;
// The store's count and names live among the answers and texts, so that the test entry that
// resets them empties it.
int StoredFiles() { return Lib().Answer("stored_files"); }
void SetStoredFiles(int count) { Lib().SetAnswer("stored_files", count); }
std::string NameEntry(int number) { return "file_name_" + std::to_string(number); }

std::string StoredName(int number) {
    std::string name = Lib().Text(NameEntry(number));
    return name.empty() ? "WORK" + std::to_string(number) : name;
}

// The stored name unless a test asks for a long one.
std::string FileName(int number) {
    const int length = Lib().Answer("name_length", -1);
    return length < 0 ? StoredName(number) : std::string(static_cast<std::size_t>(length), 'N');
}

void StoreDownload(const char* path) {
    const int number = StoredFiles() + 1;
    Lib().SetText(NameEntry(number), std::filesystem::path(path).filename().string());
    SetStoredFiles(number);
}

void RemoveStoredFile(int number) {
    const int count = StoredFiles();
    for (int later = number; later < count; ++later) Lib().SetText(NameEntry(later), StoredName(later + 1));
    Lib().SetText(NameEntry(count), "");
    SetStoredFiles(count - 1);
}

// "SYSET.MOL" for ".../Syset.txt": the upper-cased name without its extension, in the same folder.
std::filesystem::path CompiledPath(const std::filesystem::path& source) {
    std::string stem = source.stem().string();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    return source.parent_path() / (stem + ".MOL");
}

void Compile(const char* path) {
    if (!path) return;
    std::ifstream source(path, std::ios::binary);
    if (!source) return;
    std::ofstream compiled(CompiledPath(path), std::ios::binary | std::ios::trunc);
    compiled << source.rdbuf();
}

// Counts the next failures the test asked for; true while one is due.
bool FailureDue(const char* answer) {
    const int left = Lib().Answer(answer);
    if (left <= 0) return false;
    Lib().SetAnswer(answer, left - 1);
    return true;
}

}  // namespace

SIMULATED_LIBRARY_CONTROL(Kmx50_, Lib())

#ifndef KMX50LS_WITHOUT_INIT
int Kmx50_init_board(void) { return Lib().Call(__func__); }
#endif
int Kmx50_on_comm(int on) { return Lib().Call(__func__, on); }
// A port with the answer "silent_port_<n>" does not answer the link; the port opened last is kept
// for the identity.
int Kmx50_open_link(int port, int baudRate) {
    const int result = Lib().Call(__func__, port, baudRate);
    const int silent = Lib().Answer("silent_port_" + std::to_string(port));
    Lib().SetAnswer("open_port", silent == 0 && result == 0 ? port : 0);
    return silent != 0 ? 1 : result;
}
int Kmx50_close_link(int flag) {
    Lib().SetAnswer("open_port", 0);
    return Lib().Call(__func__, flag);
}
int Kmx50_set_comm(int port) { return Lib().Call(__func__, port); }
// The answer stays the test's, also for a source that is not there: callers that only log
// their calls compile paths that name no file.
int Kmx50_compile_work_file(const char* path) {
    const int result = Lib().Call(__func__, path ? path : "(null)");
    if (result == 0) Compile(path);
    return result;
}
int Kmx50_del_all_file(void) {
    const int result = Lib().Call(__func__);
    if (result == 0)
        while (StoredFiles() > 0) RemoveStoredFile(StoredFiles());
    return result;
}
int Kmx50_download_work_file(const char* path) {
    const int result = Lib().Call(__func__, path ? path : "(null)");
    if (result == 0 && path && Lib().Answer("downloads_kept") == 0) StoreDownload(path);
    return result;
}
int Kmx50_get_file_num(int* first, int* fileCount) {
    if (first) *first = 0;
    if (fileCount) *fileCount = Lib().Answer("file_count", StoredFiles());
    const int result = Lib().Call(__func__);
    if (result == 0 && StoredFiles() > 0 && FailureDue("file_num_failures_after_download")) return 1;
    return result;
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
int Kmx50_get_identity(char* text, int size) {
    const int result = Lib().Call(__func__);
    const int port = Lib().Answer("open_port");
    const int identity = port > 0 ? Lib().Answer("identity_port_" + std::to_string(port), -1) : -1;
    const std::string name = identity < 0 ? std::string() : std::to_string(identity);
    if (text && size > 0) {
        const std::size_t length = std::min<std::size_t>(name.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(text, name.c_str(), length);
        text[length] = '\0';
    }
    return identity < 0 ? -1 : result;
}
int Kmx50_del_file(int fileNumber) {
    const int result = Lib().Call(__func__, fileNumber);
    if (result == 0 && fileNumber >= 1 && fileNumber <= StoredFiles()) RemoveStoredFile(fileNumber);
    return result;
}
// A build made with KMX50LS_BUILD_VERSION answers its own version until a test sets another.
#ifndef KMX50LS_BUILD_VERSION
#define KMX50LS_BUILD_VERSION 0
#endif
unsigned int Kmx50_get_lib_ver(void) {
    Lib().Call(__func__);
    return static_cast<unsigned int>(Lib().Answer("lib_ver", static_cast<int>(KMX50LS_BUILD_VERSION)));
}
unsigned int Kmx50_get_board_ver(void) {
    Lib().Call(__func__);
    return static_cast<unsigned int>(Lib().Answer("board_ver"));
}
unsigned int Kmx50_get_hdw_ver(void) {
    Lib().Call(__func__);
    return static_cast<unsigned int>(Lib().Answer("hdw_ver"));
}
int Kmx50_get_input(unsigned int* inputs) {
    if (inputs) *inputs = static_cast<unsigned int>(Lib().Answer("input_word"));
    return Lib().Call(__func__);
}
int Kmx50_get_servo_watch(double* values) {
    for (int i = 0; values && i < 8; ++i) values[i] = Lib().Answer("servo_watch_" + std::to_string(i));
    return Lib().Call(__func__);
}
int Kmx50_set_output(int output, int state) { return Lib().Call(__func__, output, state); }
int Kmx50_GetCardNumber(unsigned char* bytes) {
    const auto number = static_cast<unsigned>(Lib().Answer("card_number"));
    for (int i = 0; bytes && i < 4; ++i) bytes[i] = static_cast<unsigned char>(number >> (24 - 8 * i));
    return Lib().Call(__func__);
}
