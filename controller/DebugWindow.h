#pragma once
// The debug window: with the debug switch of software.ini on, a small top-most window shows the
// board information words and the library counters, refreshed every 1001st counter update, with
// a Save button that writes them to "KMX40RCDB.DAT" in the data folder and a Cancel button that
// hides the window for the rest of the run.
//
// The window lives on the thread of the application object. A library linked into the program
// loads before that object exists, so the window is made when that thread first calls the
// library with an application object present; counter updates from other threads post their
// refresh to it.
#include <filesystem>
#include <string>

class QWidget;

namespace kmx {

constexpr const char* kDebugDumpFile = "KMX40RCDB.DAT";
constexpr const char* kDebugWindowTitle = "Debug Window";

// Called at the library's calls: makes the window once when the switch is on and the calling
// thread is the application's.
void NoteLibraryCall();
// The window, or nullptr when there is none.
QWidget* DebugWindow();
// Saves its position and destroys it (unload); only on the application's thread.
void DestroyDebugWindow();
// The dump's text: header, date and time, library version and serial number, then `text`.
std::string DebugDumpText(const std::string& text);
std::filesystem::path DebugDumpPath();

}  // namespace kmx
