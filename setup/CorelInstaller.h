#pragma once
// The vector-editor edition: finds the CorelDRAW versions in the registry, lets the operator
// choose one, and copies the version's workspace files into the current user's workspace (and,
// for the superuser, into other users' workspaces) and its macro file into the program's folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/SetupInstaller.h"

namespace setup {

struct CorelProduct {
    std::string name;
    int32_t code = 0;
};

// Fills the list in registry order; false (after message 110) when CorelDRAW's key has no
// subkeys. A key of an unsupported version gives message 112 and is skipped.
bool FindCorelProducts(std::vector<CorelProduct>& products);

// The code (0 to 3) of the first of "11.0", "12.0", "13.0" and "14.0" that stands at position 2 or
// later of the path; false when none does.
bool CorelCodeFromKeyPath(std::string_view keyPath, int32_t& code);

bool ChooseCorelProduct(int32_t& code);

// What stands for the system in the other-users step; tests replace it. mayWrite: whether the
// process may write into other users' home folders (the superuser); null asks the system.
// fileSystemRoot: the folder that stands for "/" when the profile root is cut from a
// workspace path (empty for "/" itself).
struct OtherUsersSeam {
    std::function<bool()> mayWrite;
    std::string fileSystemRoot;
};
void SetOtherUsersSeam(OtherUsersSeam seam);

class CorelInstaller : public SetupInstaller {
public:
    // True when the chosen version has been run by this user (its workspace value exists); else
    // the version's run-once message.
    int CheckHostRunOnce();
    int InstallHostPart() override;
    int CopyCurrentUserFiles();
    // Only for the superuser: every other home folder below the current one's parent that has
    // the same workspace folder gets the rows marked for other users, owned like that folder.
    // Links are never followed. For anyone else nothing is copied and the step succeeds.
    int CopyOtherUsersFiles();

    int32_t m_versionCode = 0;
};

// Appends "<folder>/<name>" for every entry of the folder, by name.
void ListFolderEntries(const std::string& folder, std::vector<std::string>& list);

}  // namespace setup
