#pragma once
// The main program's use of the format handlers: its factory reads drawings under the program's
// own reader rules, and what a read could not take (texts without outline, missing image files)
// comes to the operator as one message box per read.
#include "commands/formats/FileFormatFactory.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// A factory with the program's reader rules and its report.
kestrix::FileFormatFactory MakeProgramFormatFactory();

// The one message box of a read's problems: per kind, the first names the read kept and how many
// more there were; caption 174, an error icon when an image file is missing, else information.
void ReportImportProblems(const kestrix::ImportProblems& problems);

}  // namespace orvane
