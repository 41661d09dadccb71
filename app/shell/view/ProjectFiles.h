#pragma once
// The work: one drawing with its output files at a time. NewProject starts the untitled work
// "LASER.UXP" in the data folder, OpenProject reads a project file the operator chooses, and
// SaveProject writes the project and keeps the data side's output files beside it.
//
// Unlike the first design of these operations, a failed write or read is reported (the file's
// name and why, caption 174): a failed save returns 0 and leaves the drawing marked as changed, the
// names as they were and every file it would have replaced as it was (each is written beside its
// place and renamed only once all are whole), and a failed open leaves the previous work in place.
// Open asks about a changed work first, as New does.
//
// They work on g_ZvApplication, g_ProjectPath and g_ProjectUntitled; without an application they
// do nothing (SaveProject answers 1).
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace shell {}

namespace orvane {

using namespace ::shell;

// The operations themselves; the rest of the program calls them through ProjectServices.h.
namespace project {
void NewProject();
void OpenProject();
// Modes kSaveProject ... kSaveForOutput (ProjectServices.h); 1 when the caller may go on.
int SaveProject(int mode);
// Copies what the data side's output planning needs from the drawing, raising its change level
// only where something differs.
void SyncDataAppFromMap();
}  // namespace project

// Writes the drawing's logical origin to "MachineControl" when the drawing has one.
void StoreLogicalOrigin();

// The project path with its final extension replaced and its file name upper-cased:
// "/w/a.uxp", "G00" gives "/w/A.G00". The folders keep their case.
std::string ProjectTwinName(std::string_view projectPath, std::string_view extension);
// A file dialog filter of the form "Text|*.ext||" as Qt writes it: "Text (*.ext)".
QString FileDialogFilter(const std::string& filterText);

// The program's save dialog, run through the one door; the chosen full path, or "" on Cancel.
std::string AskSaveFileName(QWidget* parent);

// Makes the project operations of ProjectServices.h these.
void InstallProjectOperations();

}  // namespace orvane
