#pragma once
// The program-wide state of the work, and the project operations that the frame's commands and
// its close question call. The form view sets the application and fills the operations; until
// it does, saving answers "go on" and the others do nothing.
#include <cstdint>
#include <functional>
#include <string>

struct IZvApplication;

// The drawing's application object, set by the form view at its first update; null before it and
// after the view is destroyed.
extern IZvApplication* g_ZvApplication;
// The full path of the current work file; empty at start.
extern std::string g_ProjectPath;
// 1 while the work has no file name chosen by the operator.
extern int32_t g_ProjectUntitled;

namespace shell {}

namespace orvane {

using namespace ::shell;

// SaveProject modes.
constexpr int kSaveProject = 0;
constexpr int kSaveProjectAs = 1;
constexpr int kSaveBeforeReplace = 2;
constexpr int kSaveForOutput = 3;

struct ProjectOperations {
    // 0 when the operator cancelled.
    std::function<int(int mode)> saveProject;
    std::function<void()> newProject;
    std::function<void()> openProject;
    std::function<void(int32_t commandNumber)> restoreSelectTool;
    // Copies the drawing's array settings and table origin into the data side.
    std::function<void()> syncDataAppFromMap;
};

ProjectOperations& TheProjectOperations();

int SaveProject(int mode);
void NewProject();
void OpenProject();
void RestoreSelectTool(int32_t commandNumber);
void SyncDataAppFromMap();

}  // namespace orvane
