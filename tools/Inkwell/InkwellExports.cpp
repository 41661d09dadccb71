// The exports: C linkage over the one settings file of the process, which lives as long as the
// library is loaded and saves its changes when it goes. Nothing thrown gets out: a lack of memory
// fails the call as a missing key or a refused write does.
#include "tools/Inkwell/IniFileAccess.h"
#include "tools/Inkwell/Inkwell.h"

namespace {

inkwell::CIniFileAccess theFile;

template <class Step>
int Guarded(int failure, Step&& step) noexcept {
    try {
        return step();
    } catch (...) {
        return failure;
    }
}

constexpr int kReadFailed = -1;
constexpr int kWriteFailed = -2;

}  // namespace

extern "C" {

int INI_SetFileName(const char* fileName) {
    return Guarded(0, [&] { return theFile.SetFileName(fileName); });
}

int INI_ReadItemStr(const char* section, const char* key, char* buffer, int length) {
    return Guarded(kReadFailed, [&] { return theFile.ReadItemStr(section, key, buffer, length); });
}

int INI_ReadItemInt(const char* section, const char* key, int32_t* value) {
    return Guarded(kReadFailed, [&] { return theFile.ReadItemInt(section, key, value); });
}

int INI_ReadItemFloat(const char* section, const char* key, float* value) {
    return Guarded(kReadFailed, [&] { return theFile.ReadItemFloat(section, key, value); });
}

int INI_WriteItemStr(const char* section, const char* key, const char* value) {
    return Guarded(kWriteFailed, [&] { return theFile.WriteItemStr(section, key, value); });
}

int INI_WriteItemInt(const char* section, const char* key, int32_t value) {
    return Guarded(kWriteFailed, [&] { return theFile.WriteItemInt(section, key, value); });
}

int INI_WriteItemFloat(const char* section, const char* key, float value) {
    return Guarded(kWriteFailed, [&] { return theFile.WriteItemFloat(section, key, value); });
}

}  // extern "C"
