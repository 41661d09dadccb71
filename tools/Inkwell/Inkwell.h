#pragma once
// The exported C interface of Inkwell: one INI-style settings file of the calling program, held in
// memory, read and changed by section and key.
//
// The file lies in the data folder (ORVANE_DATA_DIR, or the program's folder). It is read once,
// when it is named; reads and writes go to the model in memory, and the model goes back to the
// file only when a write changed it: when the library is unloaded (the process ends or the library
// is freed) or when another file is named. The rewritten file keeps the order of its sections and
// keys; comments, blank lines and blanks around "=" are not kept. Lines end with CR LF.
//
// Names and values are byte strings (CP936 text), compared exactly: letter case counts. Numbers are
// read and written with a dot, whatever the locale. One thread at a time. Every name is plain, as
// the Linux linker gives it.
#include <stdint.h>

#define INKWELL_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Names the settings file (a plain file name: a name holding "/" or "\" is refused, and no file is
// named then) and reads it. A file named before is saved first when it was changed. A file that
// exists but cannot be read leaves the model empty and refuses writes, so that it is never
// overwritten. Always 0.
INKWELL_API int INI_SetFileName(const char* fileName);

// The value's length in bytes, with the value and its terminator copied into the buffer; -1 when
// no file is named, the key is missing, or the value and its terminator do not fit in `length`
// bytes (nothing is copied then).
INKWELL_API int INI_ReadItemStr(const char* section, const char* key, char* buffer, int length);
// 0 with the value's leading decimal integer (0 when it has none); -1 when no file is named or
// the key is missing, leaving *value as it was.
INKWELL_API int INI_ReadItemInt(const char* section, const char* key, int32_t* value);
// 0 with the value's leading decimal number in single precision; -1 as INI_ReadItemInt.
INKWELL_API int INI_ReadItemFloat(const char* section, const char* key, float* value);

// Store the value under the key, making the section when it is missing. INI_WriteItemStr answers
// the value's length in bytes, the others 0 (integers written "%d", floats "%lf"); -2 when no file
// is named or the named file could not be read (nothing is stored).
INKWELL_API int INI_WriteItemStr(const char* section, const char* key, const char* value);
INKWELL_API int INI_WriteItemInt(const char* section, const char* key, int32_t value);
INKWELL_API int INI_WriteItemFloat(const char* section, const char* key, float value);

#ifdef __cplusplus
}
#endif
