#pragma once
// The binding of the outside stand-alone-controller library kmx50ls, loaded by name once at
// start-up, and the link to a stand-alone controller that the frame opens and closes over it.
// Every forwarder answers -1 without calling when its entry is not bound.
//
// The library loads only from the program's folder, by its absolute path, and only when neither
// it nor its folder can be written by other users. Entries are bound by their plain names.
#include <cstdint>
#include <filesystem>
#include <string>

namespace shell {}

namespace orvane {

using namespace ::shell;

class Kmx50LsDriver {
public:
    // The library's file in the program's folder.
    static constexpr const char* kLibraryName = "libkmx50ls.so";
    static constexpr int kFileNameBytes = 256;

    ~Kmx50LsDriver();

    // Loads the library and resolves its entries: 0, or -1 (after a message naming the file and its
    // folder) when the library is refused, cannot be loaded or has no Kmx50_init_board.
    int Bind();
    int Bind(const std::filesystem::path& library);
    // Frees the library when it is loaded.
    void Unbind();
    bool IsBound() const { return library_ != nullptr; }

    int OnComm(int on);
    int OpenLink(int port, int baudRate);
    int CloseLink(int flag);
    int InitBoard();
    // The work file at the path.
    int CompileWorkFile(const std::string& path);
    int DelAllFile();
    int DownloadWorkFile(const std::string& path);
    int GetFileNum(int32_t* first, int32_t* fileCount);
    // The size and name of a work file; the library writes the name into a buffer of
    // kFileNameBytes, which is terminated whatever it wrote.
    int OpenFile(uint8_t fileNumber, int32_t* size, std::string* name);
    int ControlFunc(int code);
    int DelFile(int fileNumber);
    // The name the controller on the open link gives itself (its machine number), at most
    // kFileNameBytes; 0 when it answered.
    int GetIdentity(std::string* identity);

private:
    using IntEntry = int (*)(int);
    using TwoIntEntry = int (*)(int, int);
    using NoArgumentEntry = int (*)();
    using PathEntry = int (*)(const char*);
    using FileNumEntry = int (*)(int32_t*, int32_t*);
    using OpenFileEntry = int (*)(uint8_t, int32_t*, char*);
    using IdentityEntry = int (*)(char*, int);

    void ClearEntries();

    // The library handle first and the init entry second, as the table always kept them.
    void* library_ = nullptr;
    NoArgumentEntry initBoard_ = nullptr;
    IntEntry onComm_ = nullptr;
    TwoIntEntry openLink_ = nullptr;
    IntEntry closeLink_ = nullptr;
    PathEntry compileWorkFile_ = nullptr;
    NoArgumentEntry delAllFile_ = nullptr;
    PathEntry downloadWorkFile_ = nullptr;
    FileNumEntry getFileNum_ = nullptr;
    OpenFileEntry openFile_ = nullptr;
    IntEntry controlFunc_ = nullptr;
    IntEntry delFile_ = nullptr;
    IdentityEntry getIdentity_ = nullptr;
};

// Opens the link when the flag (the frame's "OutPutWorkFile") is 1: 1 when the controller
// answered or the flag is not 1, 0 (after message 117) when it did not.
int OpenKmx50Link(int flag);
// Closes the link when the flag is 1. Returns 1.
int CloseKmx50Link(int flag);
// Sends a control code to the stand-alone controller when the flag is 1 (1 start the stored work,
// 2 stop, 3 pause, 4 resume, 5 walk the frame, 6 cut it; the control panel's further commands
// send 7, 12, 14, 15 and 16). The controller takes the code alone: a value that comes with it
// (code 16 carries one) is not passed on. Returns 1, or 0 when the controller refused the code.
int Kmx50LinkControl(int flag, int code, double value = 0.0);

}  // namespace orvane

extern orvane::Kmx50LsDriver g_Kmx50LsDriver;
