#pragma once
// Where the system keeps the files that a Windows build kept "beside the module".
//
// Settings (syscfg.INI, syscfg_%d.INI), language.ini, Default.ini, the shx font folder and the
// untitled work files live in the data folder: the folder named by the environment variable
// ORVANE_DATA_DIR when it is set, otherwise the folder that holds the program and its libraries.
// Tests always set ORVANE_DATA_DIR to a fresh folder of their own.
#include <filesystem>

namespace win {

// The folder that holds the running program (and, in a build or install tree, its libraries).
std::filesystem::path ProgramFolder();

// ORVANE_DATA_DIR when set and not empty, else ProgramFolder() when this user may write it. A
// user who may not (an install shared by the machine's users) gets a folder of their own,
// $XDG_DATA_HOME/orvane/<the program folder's path> (or ~/.local/share/...), made on first use;
// the program's fresh-start rules seed it as they seed any new data folder. Only where no such
// folder can be made is ProgramFolder() used all the same. The variable is read on every call.
std::filesystem::path DataFolder();

// The folder of the registry store: the data folder whenever ORVANE_DATA_DIR is set, otherwise
// $XDG_CONFIG_HOME/orvane (or ~/.config/orvane). A user without a home folder gets a folder only
// they may enter (mode 0700), made under a fresh name in the temporary folder once per process;
// empty when not even that can be made.
std::filesystem::path UserConfigFolder();

// A folder of this process's own for working files (image clones, working bitmaps): made under a
// fresh name in the temporary folder on first use, mode 0700, removed with its contents when the
// process exits normally. Empty when it cannot be made; callers then refuse the work.
std::filesystem::path ProcessTempFolder();

}  // namespace win
