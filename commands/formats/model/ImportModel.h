#pragma once
// The import model: the summary that a reader gives of what it read (ImportData), the attribute
// tables it attaches to item colours, and the base of every format handler with the shared bodies
// the handlers choose between. The factory that picks a handler by extension is FileFormatFactory.h.
//
// A handler never copies a file it cannot open: on Linux a file that cannot be opened for reading
// cannot be copied either, so such a read fails at once (0), as when the copy failed too.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

// Which build's rules the readers follow: the import command's, or the main program's (the DXF
// reader's LWPOLYLINE, MTEXT, IMAGEDEF and text outlines differ; the rest is the same).
enum class ReaderRules { Import, Program };

// What one read under the main program's rules could not take, gathered for the host's one report
// per file: the first few names of each kind, in reading order, and how many there were in all.
struct ImportProblems {
    static constexpr size_t kKeptNames = 10;

    struct Kind {
        std::vector<std::string> names;
        int64_t count = 0;

        void Add(std::string name) {
            if (names.size() < kKeptNames) names.push_back(std::move(name));
            ++count;
        }
        // Once for each different name among those kept.
        void AddOnce(std::string name) {
            if (std::find(names.begin(), names.end(), name) == names.end()) Add(std::move(name));
        }
    };

    Kind textsWithoutOutline;  // the texts that gave no outline
    Kind missingImageFiles;    // the image files named by the drawing that do not exist
    Kind missingFonts;         // what the mark text said of the fonts it could not find

    bool Empty() const {
        return textsWithoutOutline.count == 0 && missingImageFiles.count == 0 && missingFonts.count == 0;
    }
};

// Summary of one import or preview.
class ImportData {
public:
    static constexpr double kResetMaximum = -1000000.0;
    static constexpr double kResetMinimum = 10000000.0;

    ImportData() { Reset(); }
    virtual ~ImportData() = default;

    // Bounds and the reserved pair reset, itemCount and fileLength -1, no colours, no tables and
    // no identifiers; unitCode is kept.
    void Reset();
    // Only the four bounds to their reset values.
    void ResetBounds();
    // Makes the identifier list and the tables correspond one to one: with tables, the list becomes
    // their identifiers in table order; without, an empty table is made for each identifier.
    void SyncAttribTables();

    double xmax = kResetMaximum;
    double xmin = kResetMinimum;
    double ymax = kResetMaximum;
    double ymin = kResetMinimum;
    double reservedMaximum = kResetMaximum;
    double reservedMinimum = kResetMinimum;
    std::vector<int32_t> colours;
    std::vector<std::unique_ptr<AttribTable>> tables;
    // The tables' identifiers (AttribTable::colour), which may outlive the tables themselves.
    std::vector<int32_t> identifiers;
    uint32_t unitCode = 0;
    int32_t itemCount = -1;
    int32_t fileLength = -1;
};

// Widens the summary's box to take in the item's bounds. An item whose bounds are unset (an object
// whose entity has no geometry to bound) takes no part: its placeholder values would pull the box
// to a corner nothing lies in, and the import would move every element by it.
void TakeInItemBounds(const GeoEntity& item, ImportData& summary);
// Steps 2 and 3 of every handler's Import: the colours (each once, walking from the last item),
// the union of the items' bounds (TakeInItemBounds), the item count and the file's length.
void SummariseItems(const GeoEntityList& items, int32_t fileLength, ImportData& summary);
// The summary of a reader's ReadInfo: the colour 0 followed by the items' keys in their order,
// each once, and the union of the bounds of the items that have them (nothing for none); counts
// are the caller's.
void SummariseReadItems(const GeoEntityList& items, ImportData& summary);

class FileFormatHandler {
public:
    FileFormatHandler() = default;
    virtual ~FileFormatHandler() = default;
    FileFormatHandler(const FileFormatHandler&) = delete;
    FileFormatHandler& operator=(const FileFormatHandler&) = delete;

    int SetFileName(std::string_view path) {
        filePath = path;
        reported_.clear();
        return 1;
    }

    // Every handler reads its settings here; the base only lets go of the application.
    virtual int LoadSettings();
    virtual int CheckFile() { return 1; }
    virtual int ReadInfo(ImportData*) { return 1; }
    virtual int ReadItems(int, GeoEntityList&) { return 1; }
    virtual int Import(ImportData*, GeoEntityList&) { return 1; }
    virtual int ReadAll(GeoEntityList&) { return 1; }
    virtual int ShowOptions(GeoEntityList&, double*, double*, double*, double*) { return 1; }

    std::string formatName;
    std::string filePath;
    int32_t maxCurveNumber = 2000;
    com::ComPtr<IZvApplication> application;
    int32_t option = 0;
    ReaderRules rules = ReaderRules::Import;
    // Cleared for a preview: a reader then writes no files beside the document (the Illustrator
    // reader skips its raster images rather than keep them as bitmaps).
    bool writesFiles = true;
    // Set by a read that left out what it would have written (the import must read again).
    bool filesHeldBack = false;
    // Filled under the main program's rules; the factory empties it before each read.
    ImportProblems problems;

protected:
    // The shared ReadAll bodies: ReadItems with the mode, and 1 whatever it answered.
    int ReadAllWithMode(GeoEntityList& items, int mode);
    // The Import convention: ReadItems with the mode, then SummariseItems with the file's length.
    // 0 when ReadItems answers 0 (the summary is then left as it was).
    int ImportWithMode(ImportData* summary, GeoEntityList& items, int mode);
    // MaxCurveNumber of "FileFormatCfg_<formatName>", default "1500".
    void LoadMaxCurveNumber();
    // UnitType of section IMPORTFILE, default "0".
    static int32_t LoadUnitType();
    // True the first time the message of this number is due for the handler's file. The data side
    // reads a file's information and then the items of each layer from one handler: each read
    // finds the same damage again, and the operator hears of it once.
    bool FirstReport(int textNumber);
    // ShowImportMessage on the first report of the number only.
    void ReportOnce(int textNumber, std::string_view detail = {});

private:
    std::vector<int> reported_;
};

// The section of a handler's own settings: "FileFormatCfg_<formatName>".
std::string FormatSettingsSection(std::string_view formatName);

// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The file's length in bytes, clamped to the 32-bit range; -1 when it has none.
int32_t FileLengthOf(const std::string& path);

// The message box of the readers: the text of the string number, with the detail after a blank
// when one is given, under caption 111, information icon and OK.
void ShowImportMessage(int textNumber, std::string_view detail = {});

// String numbers of the readers' messages.
inline constexpr int kMessageCaption = 111;
inline constexpr int kInvalidFileText = 116;
inline constexpr int kChainingProgressText = 147;
inline constexpr int kSixteenColourText = 151;

}  // namespace kestrix
