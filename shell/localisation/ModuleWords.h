#pragma once
// The words that prefix each module's sections in its language.ini.

namespace shell {

inline constexpr const char* kProgramModuleWord = "Vorlix";                 // the main program
inline constexpr const char* kCommandLibraryModuleWord = "KestrixDLL";      // the command library
inline constexpr const char* kExtensionLibraryModuleWord = "UxMarkExtend";  // the object extensions

}  // namespace shell
