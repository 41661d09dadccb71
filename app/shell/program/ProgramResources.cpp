/*
 * Ties the localisation manager to the program's settings and built-in texts, and looks texts up
 * through a global pointer that may be null.
 */
#include "app/shell/program/ProgramResources.h"

#include "app/shell/program/ProgramSettings.h"

shell::ResourceManager* g_ResourceManager = nullptr;

namespace shell {}

namespace orvane {

using namespace ::shell;

std::unique_ptr<ResourceManager> MakeProgramResourceManager() {
    return std::make_unique<ResourceManager>(ProgramSettings(), OrvaneResources());
}

std::string ProgramText(int number) {
    return g_ResourceManager ? g_ResourceManager->LoadResourceString(number) : std::string();
}

}  // namespace orvane
