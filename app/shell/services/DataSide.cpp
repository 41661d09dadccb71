/*
 * Chooses the data side to run on and implements the one without technics. MakeDataSide uses the
 * factory if one was set before the call, otherwise it creates EmptyDataSide, which keeps the work
 * name and derives the file names from it on request.
 */
#include "app/shell/services/DataSide.h"

#include <algorithm>
#include <cctype>

orvane::DataSide* g_DataApp = nullptr;

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

DataSideFactory g_dataSideFactory = nullptr;

size_t FileNameStart(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

// For example, "jobs/part.v2.map" with "G00" gives "jobs/PART.V2.G00": the folder keeps its case
// and only the last extension is replaced.
std::string WorkNameWithExtension(std::string_view workName, std::string_view extension) {
    std::string name(workName);
    const size_t start = FileNameStart(name);
    std::transform(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(),
                   name.begin() + static_cast<std::ptrdiff_t>(start),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const size_t dot = name.find_last_of('.');
    // A dot before start belongs to a folder: "a.b/part" has no extension to cut and becomes
    // "a.b/PART.G00".
    if (dot != std::string::npos && dot >= start) name.erase(dot);
    return name + "." + std::string(extension);
}

int EmptyDataSide::SetWork(std::string_view workName) {
    workName_ = workName;
    return 1;
}

std::string EmptyDataSide::GetSettingsFileName() const {
    return workName_.empty() ? std::string() : WorkNameWithExtension(workName_, kSettingsFileExtension);
}

std::string EmptyDataSide::GetOutputFileName() const {
    return workName_.empty() ? std::string() : WorkNameWithExtension(workName_, kOutputFileExtension);
}

// With no technics there is nothing to write: the levels are taken as done.
int EmptyDataSide::WriteWorkSettings() {
    // Level 0 answers 0 because nothing was due; a second call in a row therefore answers 0.
    if (fields_.changeLevel == 0) return 0;
    fields_.changeLevel = 0;
    return 1;
}

int EmptyDataSide::WriteOutputData() {
    fields_.changeLevel = 0;
    return 1;
}

void SetDataSideFactory(DataSideFactory factory) { g_dataSideFactory = factory; }

std::unique_ptr<DataSide> MakeDataSide() {
    if (g_dataSideFactory) return g_dataSideFactory();
    return std::make_unique<EmptyDataSide>();
}

}  // namespace orvane
