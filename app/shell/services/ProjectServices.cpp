/*
 * Defines the state of the current work and forwards each project call to the function stored for
 * it in one shared object. The slot is looked up at every call, so an operation can be filled in
 * or exchanged at run time.
 */
#include "app/shell/services/ProjectServices.h"

IZvApplication* g_ZvApplication = nullptr;
std::string g_ProjectPath;
int32_t g_ProjectUntitled = 1;

namespace shell {}

namespace orvane {

using namespace ::shell;

ProjectOperations& TheProjectOperations() {
    static ProjectOperations operations;
    return operations;
}

int SaveProject(int mode) {
    const auto& save = TheProjectOperations().saveProject;
    // An empty slot answers 1, because 0 would read as a cancel.
    return save ? save(mode) : 1;
}

void NewProject() {
    if (const auto& operation = TheProjectOperations().newProject) operation();
}

void OpenProject() {
    if (const auto& operation = TheProjectOperations().openProject) operation();
}

void RestoreSelectTool(int32_t commandNumber) {
    if (const auto& operation = TheProjectOperations().restoreSelectTool) operation(commandNumber);
}

void SyncDataAppFromMap() {
    if (const auto& operation = TheProjectOperations().syncDataAppFromMap) operation();
}

}  // namespace orvane
