#pragma once
// The library's life: what happens when the process loads and unloads it.
namespace kmx {

// Reads the debug switch of "software.ini" in the current directory, then sets the library-wide
// state to its start values.
void OnLibraryLoad();
// Asks a running sender thread to end.
void OnLibraryUnload();

}  // namespace kmx
