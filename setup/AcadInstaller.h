#pragma once
// The CAD plug-in edition: finds the AutoCAD installations in the registry, lets the operator
// choose one, and copies the plug-in module and AutoCAD's start-up list into its folder with a
// "lasersetup.INI" that tells the plug-in where the suite lives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/SetupInstaller.h"

namespace setup {

struct AcadProduct {
    std::string name;    // "ProductName"
    std::string folder;  // "AcadLocation"
    int32_t code = 0;
};

// Fills the list in registry order; false (after message 106) when AutoCAD's key has no
// subkeys. A product without a name or without an existing folder is skipped silently; one whose
// name holds no known year after message 108.
bool FindAcadProducts(std::vector<AcadProduct>& products);

// The code of the first year of 2000, 2002, 2004, 2005, 2006, 2007 and 2008 (in that order) that
// stands at position 2 or later of the name; 0 when none does.
int32_t AcadCodeFromProductName(std::string_view name);

// The chosen product's folder and code; false when none could be chosen.
bool ChooseAcadProduct(std::string& folder, int32_t& code);

class AcadInstaller : public SetupInstaller {
public:
    int InstallHostPart() override;
    int CopyArx();
    int CopyArx04();

    int32_t m_productCode = 1;
    std::string m_acadFolder;

private:
    // The module and the start-up list (kept as "acad.rx.bak" first), then lasersetup.INI.
    int CopyPlugIn(const char* module, const char* startupList);
};

}  // namespace setup
