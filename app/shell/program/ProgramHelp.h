#pragma once
// The help file "Help.chm" of the data folder, opened through the desktop's handler for it.
#include <filesystem>
#include <functional>

namespace shell {

std::filesystem::path HelpFilePath();
// Opens the help file; false when the desktop could not.
bool OpenHelp();

// How a document is handed to the desktop; tests put a recorder here. An empty opener puts the
// desktop's back.
using DocumentOpener = std::function<bool(const std::filesystem::path&)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace shell
