/*
 * Chooses a file reader by the path's extension, creates it, and passes read requests on to it.
 * SelectFormatHandler turns the extension into a kind and a flag, CreateFormatHandler turns those
 * into an object, and CreateHandler hands that object the factory's target, option and rules.
 * SetTarget therefore has to come before CreateHandler, and CreateHandler before any read; a read
 * without a handler returns 0. The reads share one path, Reporting, which collects the handler's
 * problems and passes them to the problemReport callback at most once per created handler.
 */
#include "commands/formats/FileFormatFactory.h"

#include <array>
#include <cctype>
#include <initializer_list>
#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/drill/DrillImporter.h"
#include "commands/formats/drill/RouteImporter.h"
#include "commands/formats/dxf/DxfImporter.h"
#include "commands/formats/hpgl/PltImporter.h"
#include "commands/formats/native/MapFileImporter.h"
#include "commands/formats/native/NativeDrawingImporter.h"
#include "commands/formats/native/PointListImporter.h"
#include "commands/formats/nc/NcImporterA.h"
#include "commands/formats/nc/NcImporterB.h"
#include "commands/formats/pictures/BmpImporter.h"
#include "commands/formats/pictures/ImageImporter.h"
#include "commands/formats/postscript/AiImporter.h"
#include "commands/formats/postscript/EpsImporter.h"
#include "commands/formats/stitches/DstImporter.h"
#include "shell/settings/NumberText.h"
#include "shell/settings/PathNames.h"

namespace kestrix {

namespace {

// One line of the extension table. The flag reaches only the DXF reader, as its blackForeground
// argument: it is 1 for dxf and dx1, but 0 for ddd, which uses the same reader.
struct ExtensionRow {
    std::initializer_list<std::string_view> extensions;
    FormatHandlerKind kind;
    int32_t flag;
};

// In table order; the copy extensions (dx1, pl1, ...) keep their rows although no copy is ever
// made (ImportModel.h), since such files may still come from elsewhere.
const std::array<ExtensionRow, 15> kExtensionTable = {{
    {{"dxf", "dx1"}, FormatHandlerKind::Dxf, 1},
    {{"plt", "pl1", "HPG", "hpgl"}, FormatHandlerKind::Plt, 0},
    {{"dst", "ds1"}, FormatHandlerKind::Dst, 0},
    {{"ai", "a1"}, FormatHandlerKind::Ai, 0},
    {{"eps", "ep1"}, FormatHandlerKind::Eps, 0},
    {{"map"}, FormatHandlerKind::MapFile, 0},
    {{"uxp", "ux1"}, FormatHandlerKind::NativeDrawing, 0},
    {{"JPG", "JPEG", "GIF", "PNG", "TIF", "TIFF", "TGA", "PCX"}, FormatHandlerKind::Image, 0},
    {{"bmp", "bm1"}, FormatHandlerKind::Bmp, 0},
    {{"a"}, FormatHandlerKind::PointList, 0},
    {{"NC", "NC1"}, FormatHandlerKind::None, 0},  // by NCTYPE
    {{"GC", "DRL", "ROT", "TXT", "GBR", "CNC"}, FormatHandlerKind::Drill, 0},
    {{"ROU"}, FormatHandlerKind::Route, 0},
    {{"ddd"}, FormatHandlerKind::Dxf, 0},
    {{"aaa"}, FormatHandlerKind::Ai, 0},
}};
// Index of the NC row in kExtensionTable, counted from 0. Adding or removing a row above it means
// changing this number too, or another format would be chosen by NCTYPE.
constexpr size_t kNcRow = 10;

using HandlerCreator = std::unique_ptr<FileFormatHandler> (*)(int32_t flag);

// Gives readers without a constructor argument the same signature as CreateDxf, so that one table
// can hold them all; the flag is dropped.
template <class Handler>
std::unique_ptr<FileFormatHandler> Create(int32_t) {
    return std::make_unique<Handler>();
}

std::unique_ptr<FileFormatHandler> CreateDxf(int32_t blackForeground) {
    return std::make_unique<DxfImporter>(blackForeground);
}

// The creators of the readers, by FormatHandlerKind; the null row selects nothing.
constexpr std::array<HandlerCreator, 15> kHandlerCreators = {
    nullptr,                        // None
    CreateDxf,                      // Dxf
    Create<PltImporter>,            // Plt
    Create<DstImporter>,            // Dst
    Create<AiImporter>,             // Ai
    Create<EpsImporter>,            // Eps
    Create<MapFileImporter>,        // MapFile
    Create<NativeDrawingImporter>,  // NativeDrawing
    Create<ImageImporter>,          // Image
    Create<BmpImporter>,            // Bmp
    Create<PointListImporter>,      // PointList
    Create<NcImporterA>,            // NcA
    Create<NcImporterB>,            // NcB
    Create<DrillImporter>,          // Drill
    Create<RouteImporter>,          // Route
};

// Compares whole extensions without regard to case, so "DXF" matches "dxf" but "dx" does not. The
// length test keeps the loop inside both texts, and the casts are needed because tolower is
// undefined for negative char values.
bool SameExtension(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads the setting at each selection, so a changed NCTYPE applies from the next file. A missing
// entry counts as 0; a number outside 0 to 2 gives None, and then no handler is created.
FormatHandlerKind NcHandlerKind() {
    switch (shell::ParseInt(LibrarySettings().ReadProfileString("IMPORTFILE", "NCTYPE", "0"))) {
    case 0:
        return FormatHandlerKind::NcA;
    case 1:
        return FormatHandlerKind::NcB;
    case 2:
        return FormatHandlerKind::Drill;
    default:
        return FormatHandlerKind::None;
    }
}

}  // namespace

// The first matching row wins. "part.DX1" gives the Dxf kind with flag 1, and "part.nc" with
// NCTYPE 2 gives Drill. An empty or unknown extension gives the default selection.
FormatSelection SelectFormatHandler(std::string_view path) {
    // The extension of the whole text, as the path helpers give it; a dot among the folders with
    // none in the name gives the folders' tail, which matches no row.
    const std::string extension = shell::GetExtensionOfPath(path);
    if (extension.empty()) return {};
    for (size_t row = 0; row < kExtensionTable.size(); ++row) {
        for (std::string_view candidate : kExtensionTable[row].extensions) {
            if (!SameExtension(extension, candidate)) continue;
            // The kind written in the NC row is only a placeholder and is replaced here.
            if (row == kNcRow) return {NcHandlerKind(), 0};
            return {kExtensionTable[row].kind, kExtensionTable[row].flag};
        }
    }
    return {};
}

std::unique_ptr<FileFormatHandler> CreateFormatHandler(const FormatSelection& selection) {
    // The kind's value is the index, so the creators must stand in the order of the enum's values.
    const HandlerCreator creator = kHandlerCreators[static_cast<size_t>(selection.kind)];
    return creator ? creator(selection.flag) : nullptr;
}

// Only stores the values; a handler that already exists keeps its old ones until CreateHandler is
// called again.
int FileFormatFactory::SetTarget(com::ComPtr<IZvApplication> target, int32_t outputSelected) {
    application = std::move(target);
    option = outputSelected;
    return 1;
}

// False means either that no reader fits the path, and then no handler is held, or that CheckFile
// returned 0, and then the new handler stays in place.
bool FileFormatFactory::CreateHandler(std::string_view path) {
    handler.reset();
    // A new handler starts a new round of reporting, even for the same path.
    problemsReported_ = false;
    std::unique_ptr<FileFormatHandler> created = CreateFormatHandler(SelectFormatHandler(path));
    if (!created) return false;
    handler = std::move(created);
    if (handler->application.Get() != application.Get()) handler->application = application;
    handler->option = option;
    handler->rules = rules;
    handler->writesFiles = writesFiles;
    handler->LoadSettings();
    // Copied after LoadSettings, so that the factory sees the limit as the handler has it once its
    // settings are loaded.
    maxCurveNumber = handler->maxCurveNumber;
    handler->SetFileName(path);
    return handler->CheckFile() != 0;
}

// exportError and leftOutPictures are left alone, as the export command reads them after this
// call.
void FileFormatFactory::Release() {
    handler.reset();
    application = nullptr;
}

template <class Read>
int FileFormatFactory::Reporting(Read read) {
    // Cleared before the read so that only its own problems are reported. The callers have already
    // checked that a handler exists.
    handler->problems = {};
    const int result = read(*handler);
    // The data side reads a drawing's information and then its items from one handler: the
    // second read finds the same problems again, and the operator hears of them once.
    if (problemReport && !handler->problems.Empty() && !problemsReported_) {
        // Set only when something is really reported: a first read without problems does not
        // silence a later one that finds some.
        problemsReported_ = true;
        problemReport(handler->problems);
    }
    handler->problems = {};
    return result;
}

int FileFormatFactory::ReadAll(GeoEntityList* items) {
    if (!items || !handler) return 0;
    return Reporting([&](FileFormatHandler& h) { return h.ReadAll(*items); });
}

int FileFormatFactory::Import(ImportData* summary, GeoEntityList* items) {
    if (!summary || !items || !handler) return 0;
    return Reporting([&](FileFormatHandler& h) { return h.Import(summary, *items); });
}

int FileFormatFactory::ReadInfo(ImportData* summary) {
    if (!summary || !handler) return 0;
    return Reporting([&](FileFormatHandler& h) { return h.ReadInfo(summary); });
}

int FileFormatFactory::ReadItems(int mode, GeoEntityList* items) {
    if (!items || !handler) return 0;
    return Reporting([&](FileFormatHandler& h) { return h.ReadItems(mode, *items); });
}

// Goes straight to the handler rather than through Reporting, so problems are neither cleared nor
// reported here.
int FileFormatFactory::ShowOptions(GeoEntityList* items, double* xmin, double* xmax, double* ymin, double* ymax) {
    if (!items || !handler) return 0;
    return handler->ShowOptions(*items, xmin, xmax, ymin, ymax);
}

}  // namespace kestrix
