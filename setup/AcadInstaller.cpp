/*
 * Finds AutoCAD installations through the registry and copies the plug-in into the chosen one.
 * ChooseAcadProduct supplies a folder and a version code, which the caller stores in an
 * AcadInstaller; InstallHostPart then picks the module and start-up list by that code. File errors
 * in the copy helpers come back as false, and the install methods return 1 for success and 0 for
 * failure.
 */
#include "setup/AcadInstaller.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "platform/win/Profile.h"
#include "setup/CChooseEditionDlg.h"
#include "setup/HostRegistry.h"
#include "setup/SetupSession.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAcadKey = "SOFTWARE\\Autodesk\\AutoCAD";

struct AcadYear {
    std::string_view year;
    int32_t code;
};

// Code 5 is never given.
constexpr std::array<AcadYear, 7> kAcadYears{
    {{"2000", 1}, {"2002", 2}, {"2004", 3}, {"2005", 4}, {"2006", 6}, {"2007", 7}, {"2008", 8}}};

// The empty test comes first; a path that cannot be examined counts as no folder, without an
// exception.
bool IsExistingFolder(const std::string& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder, error);
}

// The host decides from acad.rx what it loads at start: the earlier list is kept once.
bool KeepStartupListBackup(const fs::path& list) {
    std::error_code error;
    const fs::path backup = list.string() + ".bak";
    // True means that the list may be replaced. An existing backup is left alone, because on a
    // second installation acad.rx is already the installer's own list and would overwrite the
    // operator's.
    if (!fs::is_regular_file(list, error) || fs::exists(backup, error)) return true;
    return fs::copy_file(list, backup, error);
}

bool CopyOverwriting(const fs::path& source, const fs::path& target) {
    std::error_code error;
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

}  // namespace

int32_t AcadCodeFromProductName(std::string_view name) {
    if (name.empty()) return 0;
    std::vector<std::string_view> years;
    for (const AcadYear& year : kAcadYears) years.push_back(year.year);
    // The index found is valid for kAcadYears because years is built in the same order: "AutoCAD
    // 2006" gives index 4 and so code 6.
    const int found = FirstVersionFrom2(name, years);
    return found < 0 ? 0 : kAcadYears[static_cast<size_t>(found)].code;
}

bool FindAcadProducts(std::vector<AcadProduct>& products) {
    products.clear();
    std::vector<std::string> releases;
    // Only this failure makes the result false. When every product is skipped the result is true
    // with an empty list, which ChooseProduct turns into -1.
    if (!EnumRegistrySubkeys(kAcadKey, releases)) {
        ShowWarning(kInstallAcadMessage);
        return false;
    }
    for (const std::string& release : releases) {
        std::vector<std::string> keys;
        // Products lie two levels down, below each release; a release that cannot be listed does
        // not stop the search.
        if (!EnumRegistrySubkeys(release, keys)) continue;
        for (const std::string& key : keys) {
            AcadProduct product;
            ReadRegistryString(win::RegistryRoot::LocalMachine, key, "AcadLocation", product.folder);
            if (!ReadRegistryString(win::RegistryRoot::LocalMachine, key, "ProductName", product.name)) continue;
            // Without its folder the copies would aim at the root.
            if (!IsExistingFolder(product.folder)) continue;
            product.code = AcadCodeFromProductName(product.name);
            if (product.code == 0) {
                ShowWarning(kAcadVersionMessage);
                continue;
            }
            products.push_back(product);
        }
    }
    return true;
}

// The outputs are written only on success.
bool ChooseAcadProduct(std::string& folder, int32_t& code) {
    std::vector<AcadProduct> products;
    if (!FindAcadProducts(products)) return false;
    const int chosen = ChooseProduct(products);
    if (chosen < 0) return false;
    folder = products[static_cast<size_t>(chosen)].folder;
    code = products[static_cast<size_t>(chosen)].code;
    return true;
}

int AcadInstaller::InstallHostPart() {
    switch (m_productCode) {
    case 1:
    case 2:
        return CopyArx();
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
        return CopyArx04();
    default:
        return 1;
    }
}

int AcadInstaller::CopyArx() { return CopyPlugIn("Quorlin.arx", "acad.rx"); }

int AcadInstaller::CopyArx04() { return CopyPlugIn("Quorlin_04.arx", "acad_04.rx"); }

int AcadInstaller::CopyPlugIn(const char* module, const char* startupList) {
    const fs::path folder(m_acadFolder);
    // The module goes first: if it cannot be copied, the host's start-up list stays untouched.
    if (!CopyOverwriting(InstallFile(module), folder / module)) return 0;
    // The target is acad.rx for both variants, even when the source is acad_04.rx.
    const fs::path list = folder / "acad.rx";
    // The order matters: the list is overwritten only once the new one is known to exist and the
    // backup step has succeeded.
    if (!fs::is_regular_file(InstallFile(startupList)) || !KeepStartupListBackup(list) ||
        !CopyOverwriting(InstallFile(startupList), list))
        return 0;
    win::WritePrivateProfileString("Install", "Path", m_installPath, folder / "lasersetup.INI");
    return 1;
}

}  // namespace setup
