#pragma once
// The factory that picks a format handler by the file's extension, prepares it (application,
// option, settings, path, file check) and forwards the import command's, the preview dialogs' and
// the exporters' calls to it.
//
// Every row of the extension table is kept. A row whose handler is not built yet selects its kind
// (SelectFormatHandler answers it) but creates nothing, so CreateHandler answers false for it until
// the reader's creator joins kHandlerCreators in FileFormatFactory.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/formats/model/ImportModel.h"

namespace kestrix {

enum class FormatHandlerKind {
    None,
    Dxf,
    Plt,
    Dst,
    Ai,
    Eps,
    MapFile,
    NativeDrawing,
    Image,
    Bmp,
    PointList,
    NcA,
    NcB,
    Drill,
    Route,
};

// The handler the extension table chooses for a path; flag is the DXF handler's construction
// flag (1 for dxf and dx1, 0 for ddd).
struct FormatSelection {
    FormatHandlerKind kind = FormatHandlerKind::None;
    int32_t flag = 0;
};

// Walks the extension table (extensions compared without regard to case; the first match wins).
// NC and NC1 follow NCTYPE of section IMPORTFILE: 0 reader A, 1 reader B, 2 the drill reader,
// anything else none. A path without a dot or with an unknown extension selects none.
FormatSelection SelectFormatHandler(std::string_view path);

// A new handler of the selection; null for None and for readers not built yet.
std::unique_ptr<FileFormatHandler> CreateFormatHandler(const FormatSelection& selection);

class FileFormatFactory {
public:
    // The host's report of what a file's reads could not take; called after the first read of a
    // handler that found something (the handlers fill it under the main program's rules).
    using ProblemReport = std::function<void(const ImportProblems&)>;

    // The application and the output-selected flag that the handlers created from now on get (as
    // `option`). Answers 1.
    int SetTarget(com::ComPtr<IZvApplication> target, int32_t outputSelected);
    // Replaces the handler by the one of the path's extension, prepares it and answers its
    // CheckFile. False, holding none, when no handler is selected; false, still holding it, when
    // CheckFile refuses the file.
    bool CreateHandler(std::string_view path);
    // Deletes the handler and lets go of the application.
    void Release();

    // 0 without a handler or list; otherwise the handler's answer.
    int ReadAll(GeoEntityList* items);
    int Import(ImportData* summary, GeoEntityList* items);
    int ReadInfo(ImportData* summary);
    int ReadItems(int mode, GeoEntityList* items);
    int ShowOptions(GeoEntityList* items, double* xmin, double* xmax, double* ymin, double* ymax);

    // The export writers (FileExport.h, DxfTemplateWriter.h): every item of the handler
    // (ReadAll) written to the file, which takes the place of the file there only once complete.
    // 1 when written; 0, leaving the file as it was, when there was nothing to write, a DXF
    // template failed or the file could not be written, with the reason in exportError.
    int ExportDxf(const std::string& path);
    int ExportHpgl(const std::string& path);
    int ExportPlateText(const std::string& path);
    std::string exportError;
    // After a written export: the objects (MACHINE_DATA GEO_OID of their items, each once, in
    // drawing order) whose pictures the file could not hold and left out.
    std::vector<std::int32_t> leftOutPictures;

    int32_t maxCurveNumber = 0;
    std::unique_ptr<FileFormatHandler> handler;
    com::ComPtr<IZvApplication> application;
    int32_t option = 0;
    // Handed to every handler created.
    ReaderRules rules = ReaderRules::Import;
    bool writesFiles = true;
    ProblemReport problemReport;

    // Whether problemReport was given the problems of a read.
    bool ProblemsReported() const { return problemsReported_; }

private:
    // One read of the handler, its problems gathered afresh and reported after it.
    template <class Read>
    int Reporting(Read read);
    // The items read, the writer prepared, and the file replaced by the text it writes.
    template <class Prepare, class WriteText>
    int Export(const std::string& path, Prepare prepare, WriteText writeText);

    bool problemsReported_ = false;
};

}  // namespace kestrix
