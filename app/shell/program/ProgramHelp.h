#pragma once
// The help file "Help.chm" of the data folder, opened through the desktop's handler for it.
#include <filesystem>
#include <functional>

class QWidget;

namespace shell {}

namespace orvane {

using namespace ::shell;

std::filesystem::path HelpFilePath();
// Opens the help file; false when it is missing or the desktop could not hand it to a viewer.
bool OpenHelp();
// Menu command 6080 and F1: opens the help file, or tells the operator in a message box owned by
// `owner` that it cannot be shown and where it was looked for.
void ShowHelp(QWidget* owner);

// How a document is handed to the desktop; tests put a recorder here. An empty opener puts the
// desktop's back.
using DocumentOpener = std::function<bool(const std::filesystem::path&)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace orvane
