#pragma once
// The one settings file of a process that uses Inkwell: which file is named, its model, and when
// the model goes back to the file.
#include <cstdint>
#include <filesystem>

#include "tools/Inkwell/IniFile.h"

namespace inkwell {

class CIniFileAccess {
public:
    CIniFileAccess() = default;
    // Saves the model when a write changed it.
    ~CIniFileAccess();
    CIniFileAccess(const CIniFileAccess&) = delete;
    CIniFileAccess& operator=(const CIniFileAccess&) = delete;

    // The results of the exports of Inkwell.h.
    int SetFileName(const char* fileName);
    int ReadItemStr(const char* section, const char* key, char* buffer, int length);
    int ReadItemInt(const char* section, const char* key, int32_t* value);
    int ReadItemFloat(const char* section, const char* key, float* value);
    int WriteItemStr(const char* section, const char* key, const char* value);
    int WriteItemInt(const char* section, const char* key, int32_t value);
    int WriteItemFloat(const char* section, const char* key, float value);

private:
    enum class FileState {
        None,        // no file named, or a name that was refused
        Readable,    // read, or missing (it is made at the first save)
        Unreadable,  // there but not readable: never written over
    };

    // Makes the section current when a file is named and the names are given.
    bool SelectReadable(const char* section, const char* key);
    // Stores the value when the file may be written; false when it may not.
    bool Store(const char* section, const char* key, std::string_view value);
    // Writes a changed model over the file; a failure goes to standard error, since no caller is
    // left to hear of it at unload.
    void SaveChanges();

    CIniFile model_;
    FileState state_ = FileState::None;
    bool changed_ = false;
    std::filesystem::path path_;
};

}  // namespace inkwell
