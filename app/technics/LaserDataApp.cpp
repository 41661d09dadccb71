#include "app/technics/LaserDataApp.h"

#include <malloc.h>

#include <QApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <variant>

#include "app/shell/import/ProgramImport.h"
#include "app/shell/program/CoreTexts.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/hooks/MachineSideHooks.h"
#include "app/technics/planning/PathOrdering.h"
#include "app/technics/records/OutputDataFile.h"
#include "commands/formats/FileFormatFactory.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/detail/SlotArena.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Profile.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr std::string_view kDataSection = "Technics_Laser_Data";
constexpr int kCalculatingText = 128;
constexpr size_t kMuchDataItems = 2000001;
constexpr double kUnsetPosition = -9999999.0;
constexpr double kWholeTable = 100000.0;  // the upper boundary of the one block of an unsplit work
constexpr double kExtentStart = -100000.0;
constexpr double kBoundaryMargin = 0.1;  // an item starting this much below a boundary is in its block
constexpr std::string_view kSplitGroup = "SPLITBLOCK";
constexpr std::string_view kBlockKey = "BLOCKNUMBER";
constexpr std::string_view kWorkTimesKey = "TechnicsWorkTimes";

void ShowDataMessage(int text, unsigned icon) {
    MessageBox(QApplication::activeWindow(), QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(kOutputCaption)), MB_OK | icon);
}

bool IsPathItem(const kestrix::GeoEntity& item) {
    return item.itemKind == kestrix::kGeoCurveItem || item.itemKind == kestrix::kGeoVertexListItem;
}

// Lower bounds closer than 0.001 compare equal and keep their order.
int64_t QuantisedY(double y) { return static_cast<int64_t>(std::floor(y * 1000.0)); }

class FormatFactorySource : public WorkSource {
public:
    ~FormatFactorySource() override { factory_.Release(); }

    bool Open(const std::string& workPath, IZvApplication* application, int32_t outputSelected) override {
        factory_.Release();
        factory_.rules = kestrix::ReaderRules::Program;
        // What a drawing could not give (texts without outline or font, image files) comes to the
        // operator once for the file.
        factory_.problemReport = &orvane::ReportImportProblems;
        factory_.SetTarget(com::ComPtr<IZvApplication>(application), outputSelected);
        return factory_.CreateHandler(workPath);
    }
    int ReadInfo(kestrix::ImportData& summary) override {
        return Guarded([&] { return factory_.ReadInfo(&summary); });
    }
    // A read that stops at an object the core cannot give has the objects before it in the list:
    // they are dropped, and the stop is a failure with the core's words, never a shorter drawing.
    int ReadItems(int32_t layer, kestrix::GeoEntityList& items) override {
        failure_.clear();
        if (!factory_.handler) return 1;
        try {
            if (factory_.ReadItems(layer, &items) != 0) return 1;
        } catch (const com::ComError& error) {
            failure_ = error.Description().empty() ? error.what() : error.Description();
        }
        kestrix::FreeGeoEntityList(items);
        return 0;
    }
    std::string ReadFailure() const override { return failure_; }

private:
    // A summary the core cannot give reads as empty, and no core error escapes into the shell's
    // command.
    template <class Read>
    static int Guarded(Read read) {
        try {
            return read();
        } catch (const com::ComError&) {
            return 0;
        }
    }

    kestrix::FileFormatFactory factory_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<WorkSource> MakeFormatFactorySource() { return std::make_unique<FormatFactorySource>(); }

// One key of the work settings: where it is read and written, and its field.
struct LaserDataApp::SettingRow {
    enum : unsigned { ProgramRead = 1, ProgramWritten = 2, TwinRead = 4, TwinWritten = 8 };
    std::string_view key;
    std::variant<int32_t*, int16_t*, double*> field;
    std::string_view defaultValue;
    unsigned use;
};

std::vector<LaserDataApp::SettingRow> LaserDataApp::SettingRows() {
    using R = SettingRow;
    constexpr unsigned kTwin = R::TwinRead | R::TwinWritten;
    constexpr unsigned kBoth = R::ProgramRead | kTwin;
    constexpr unsigned kAll = R::ProgramRead | R::ProgramWritten | kTwin;
    return {
        {"ExportRows", &exportRows, "1", kBoth},
        {"ExportColumns", &exportColumns, "1", kBoth},
        {"ExportRowSpace", &exportRowSpace, "0.0", kBoth},
        {"ExportColumnSpace", &exportColumnSpace, "0.0", kBoth},
        {"ExportRowCW", &exportRowCW, "0.0", kBoth},
        {"ExportColumnCW", &exportColumnCW, "0.0", kBoth},
        {"DrawArrayDataType", &drawArrayDataType, "1", kBoth},
        {"ArrayExportOrder", &arrayExportOrder, "1", kBoth},
        {"ArrayExportXOrder", &arrayExportXOrder, "1", kBoth},
        {"ArrayExportYOrder", &arrayExportYOrder, "1", kBoth},
        {"LogicOrgPostionType", &logicOrgPositionType, "0", R::ProgramRead},
        {"LogicOrgPositionX", &logicOrgX, "0.0", kTwin},
        {"LogicOrgPositionY", &logicOrgY, "0.0", kTwin},
        {"LogicOrgPositionZ", &logicOrgZ, "0.0", kTwin},
        {"AtOnceExport", &atOnceExport, "0", kAll},
        {"TableZeroPositionX", &tableZeroX, "0.0", kTwin},
        {"TableZeroPositionY", &tableZeroY, "0.0", kTwin},
        {"OutputTimes", &outputTimes, "1", kAll},
        {"DelayTime", &delayTime, "0.0", kAll},
        {"FeedLength", &feedLength, "0.0", kAll},
        {"FeedSpeed", &feedSpeed, "3.5", kAll},
        {"FeedDelayTime", &feedDelayTime, "0", kAll},
        {"ChangeSerialNo", &changeSerialNo, "0", kAll},
        {"MinX", &workData_.xmin, "0.0", kTwin},
        {"MaxX", &workData_.xmax, "0.0", kTwin},
        {"MinY", &workData_.ymin, "0.0", kTwin},
        {"MaxY", &workData_.ymax, "0.0", kTwin},
        {"ArrayMinX", &arrayMinX, "0.0", R::TwinWritten},
        {"ArrayMaxX", &arrayMaxX, "0.0", R::TwinWritten},
        {"ArrayMinY", &arrayMinY, "0.0", R::TwinWritten},
        {"ArrayMaxY", &arrayMaxY, "0.0", R::TwinWritten},
    };
}

namespace {

template <class Row>
void StoreText(const Row& row, const std::string& text) {
    std::visit(
        [&](auto* field) {
            using Field = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, double>) {
                *field = shell::ParseDouble(text);
            } else {
                *field = static_cast<Field>(shell::ParseInt(text));
            }
        },
        row.field);
}

template <class Row, class WriteInt, class WriteDouble>
void WriteField(const Row& row, WriteInt writeInt, WriteDouble writeDouble) {
    std::visit(
        [&](auto* field) {
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(field)>, double>) {
                writeDouble(row.key, *field);
            } else {
                writeInt(row.key, static_cast<int32_t>(*field));
            }
        },
        row.field);
}

}  // namespace

// --------------------------------------------------------------------------------- lifetime

LaserDataApp::LaserDataApp(std::unique_ptr<WorkSource> source)
    : source_(std::move(source)), simulation_(std::make_unique<LaserSimulation>()) {
    SetWorkPlacementSource(this);
    SetMachinePlanning(this);
}

LaserDataApp::~LaserDataApp() {
    if (CurrentWorkPlacementSource() == this) SetWorkPlacementSource(nullptr);
    if (CurrentMachinePlanning() == this) SetMachinePlanning(nullptr);
}

namespace {
MachinePlanning* g_machinePlanning = nullptr;
}  // namespace

MachinePlanning* CurrentMachinePlanning() { return g_machinePlanning; }
void SetMachinePlanning(MachinePlanning* planning) { g_machinePlanning = planning; }

WorkPlacement LaserDataApp::GetWorkPlacement() const {
    WorkPlacement placement{logicOrgX, logicOrgY, arrayMinX, arrayMaxX, arrayMinY, arrayMaxY};
    placement.placed = tableZeroX != kUnsetPosition && tableZeroY != kUnsetPosition;
    placement.tableZeroX = tableZeroX;
    placement.tableZeroY = tableZeroY;
    for (const auto& [x, y] : arrayOffsets) {
        placement.copyMinX = std::min(placement.copyMinX, x), placement.copyMaxX = std::max(placement.copyMaxX, x);
        placement.copyMinY = std::min(placement.copyMinY, y), placement.copyMaxY = std::max(placement.copyMaxY, y);
    }
    return placement;
}

int LaserDataApp::Init() {
    technics_.CreateTechnics();
    userHighConfig = shell::ParseInt(orvane::ReadProfileString("ApplicationSetting", "UserHighConfige", "0"));
    simulation_->LoadSettings();
    ReadSettings();
    GiveLevel();
    return 1;
}

int LaserDataApp::Exit() {
    WriteSettings();
    simulation_->SaveSettings();
    simulation_->SetDisplay(nullptr);
    technics_.DeleteAll();
    return 1;
}

std::string LaserDataApp::GetSettingsFileName() const {
    return workPath.empty() ? std::string() : orvane::WorkNameWithExtension(workPath, orvane::kSettingsFileExtension);
}

std::string LaserDataApp::GetOutputFileName() const {
    return workPath.empty() ? std::string() : orvane::WorkNameWithExtension(workPath, orvane::kOutputFileExtension);
}

void LaserDataApp::MarkModified() {
    TakeFields();
    technics_.MarkModified(kOutputChanged);
    GiveLevel();
}

void LaserDataApp::TakeFields() {
    technics_.MarkModified(std::max(fields_.changeLevel, technics_.GetModifiedLevel()));
    exportRows = fields_.rows;
    exportColumns = fields_.columns;
    exportRowSpace = fields_.arrayOffsets[0];
    exportColumnSpace = fields_.arrayOffsets[1];
    exportRowCW = fields_.arrayOffsets[2];
    exportColumnCW = fields_.arrayOffsets[3];
    tableZeroX = fields_.tableOriginX;
    tableZeroY = fields_.tableOriginY;
    logicOrgX = fields_.logicalOriginX;
    logicOrgY = fields_.logicalOriginY;
}

int LaserDataApp::SetWork(std::string_view path) {
    workPath = path;
    technics_.SetSettingsFile(GetSettingsFileName());
    source_->Open(workPath, application_ ? application_ : ::g_ZvApplication, fields_.outputSelected);
    std::error_code error;
    if (!GetSettingsFileName().empty() && !std::filesystem::exists(GetSettingsFileName(), error)) CreateWorkSettings();
    simulation_->SetFileName(GetOutputFileName());
    ReadWorkSettings();
    SyncLayerTechnics();
    return 1;
}

// ---------------------------------------------------------------------------------- settings

int LaserDataApp::ReadSettings() {
    for (const SettingRow& row : SettingRows()) {
        if (row.use & SettingRow::ProgramRead)
            StoreText(row, orvane::ReadProfileString(kDataSection, row.key, row.defaultValue));
    }
    supportSplitBlock = shell::ParseInt(orvane::ReadProfileString("MachineControl", "SupportSplitBlockOutPut", "0"));
    logicOrgX = logicOrgY = logicOrgZ = tableZeroX = tableZeroY = kUnsetPosition;
    workData_.xmin = workData_.xmax = workData_.ymin = workData_.ymax = 0.0;
    arrayMinX = arrayMaxX = arrayMinY = arrayMaxY = 0.0;
    blockBoundaries.clear();
    technics_.MarkModified(kSettingsChanged);
    return 1;
}

int LaserDataApp::WriteSettings() {
    for (const SettingRow& row : SettingRows()) {
        if (!(row.use & SettingRow::ProgramWritten)) continue;
        WriteField(
            row, [](std::string_view key, int32_t value) { orvane::WriteProfileInt(kDataSection, key, value); },
            [](std::string_view key, double value) { orvane::WriteProfileDouble(kDataSection, key, value); });
    }
    return 1;
}

int LaserDataApp::CreateWorkSettings() {
    ReadSettings();
    return WriteWorkSettings();
}

int LaserDataApp::ReadWorkSettings() {
    const std::string twin = GetSettingsFileName();
    if (twin.empty()) return 1;
    layerOrder.clear();
    const int32_t layers = shell::ParseInt(shell::ReadIniString(twin, kDataSection, "LayersNumber", "0"));
    // A twin holds a key for each layer colour, so a count beyond the keys of its section is a
    // damaged one's (it may be two billion): no more colours are read than the section has keys,
    // all of them in one read of the file. A missing colour reads as layer 0.
    const auto held = static_cast<int64_t>(win::GetPrivateProfileSection(kDataSection, twin).size());
    std::vector<std::string> colourKeys;
    for (int64_t i = 0; i < std::min<int64_t>(layers, held); ++i)
        colourKeys.push_back("LayerColor_" + std::to_string(i));
    std::vector<win::ProfileKey> reads;
    for (const std::string& key : colourKeys) reads.push_back({kDataSection, key});
    for (const std::string& colour : win::GetPrivateProfileStrings(reads, twin))
        layerOrder.push_back(shell::ParseInt(colour));
    const int32_t level = shell::ParseInt(shell::ReadIniString(twin, kDataSection, "ModifyTechCFG", "1"));
    if (level >= kOutputUpToDate && level <= kOutputChanged) technics_.MarkModified(level);
    for (const SettingRow& row : SettingRows()) {
        if (row.use & SettingRow::TwinRead)
            StoreText(row, shell::ReadIniString(twin, kDataSection, row.key, row.defaultValue));
    }
    ComputeArrayLayout();
    GiveLevel();
    return 1;
}

int LaserDataApp::WriteWorkSettings() {
    TakeFields();
    const std::string twin = GetSettingsFileName();
    if (technics_.GetModifiedLevel() == kOutputUpToDate || twin.empty()) return 0;
    if (technics_.GetModifiedLevel() == kSettingsChanged) technics_.MarkModified(kOutputUpToDate);
    shell::WriteIniInt(twin, kDataSection, "ModifyTechCFG", technics_.GetModifiedLevel());
    ComputeArrayLayout();
    shell::WriteIniInt(twin, kDataSection, "LayersNumber", static_cast<int32_t>(workData_.identifiers.size()));
    for (size_t i = 0; i < workData_.identifiers.size(); ++i) {
        shell::WriteIniInt(twin, kDataSection, "LayerColor_" + std::to_string(i), workData_.identifiers[i]);
    }
    for (const SettingRow& row : SettingRows()) {
        if (!(row.use & SettingRow::TwinWritten)) continue;
        WriteField(
            row, [&](std::string_view key, int32_t value) { shell::WriteIniInt(twin, kDataSection, key, value); },
            [&](std::string_view key, double value) { shell::WriteIniDouble(twin, kDataSection, key, value); });
    }
    const std::string coordSection = "CoordSystem_0";
    shell::WriteIniDouble(twin, coordSection, "LogicOrgPosition1", logicOrgX);
    shell::WriteIniDouble(twin, coordSection, "LogicOrgPosition2", logicOrgY);
    shell::WriteIniDouble(twin, coordSection, "LogicOrgPosition3", logicOrgZ);
    shell::WriteIniInt(twin, kDataSection, "SPLITBLOCK_NUMBER", static_cast<int32_t>(blockBoundaries.size()));
    for (size_t i = 0; i < blockBoundaries.size(); ++i) {
        shell::WriteIniDouble(twin, kDataSection, "SPLITBLOCK_NUMBER_" + std::to_string(i), blockBoundaries[i]);
    }
    GiveLevel();
    return 1;
}

// ------------------------------------------------------------------------------------ layers

void LaserDataApp::SyncLayerTechnics(IZvApplication* application) {
    application_ = application;
    SyncLayerTechnics();
}

void LaserDataApp::SyncLayerTechnics() {
    workData_.Reset();
    source_->ReadInfo(workData_);
    workData_.SyncAttribTables();
    for (auto& table : workData_.tables) technics_.EnsureLayerTechnics(*table);
    // Known layers in the order the operator saw them, then the new ones as the source gave them.
    std::vector<std::unique_ptr<kestrix::AttribTable>> remaining = std::move(workData_.tables);
    workData_.tables.clear();
    for (int32_t layer : layerOrder) {
        auto it =
            std::find_if(remaining.begin(), remaining.end(), [&](const auto& t) { return t && t->colour == layer; });
        if (it == remaining.end()) continue;
        workData_.tables.push_back(std::move(*it));
        remaining.erase(it);
    }
    for (auto& table : remaining) workData_.tables.push_back(std::move(table));
    workData_.identifiers.clear();
    workData_.SyncAttribTables();
    layerOrder = workData_.identifiers;
}

void LaserDataApp::SwapLayers(size_t first, size_t second) {
    auto& codes = workData_.identifiers;
    if (first >= codes.size() || second >= codes.size()) return;
    std::swap(codes[first], codes[second]);
    if (first < workData_.tables.size() && second < workData_.tables.size())
        std::swap(workData_.tables[first], workData_.tables[second]);
    layerOrder = codes;
}

int LaserDataApp::GetLayerItems(int32_t layer, kestrix::GeoEntityList& items) {
    if (source_->ReadItems(layer, items) == 0) {
        kestrix::FreeGeoEntityList(items);
        drawingUnread_ = true;
        return 0;
    }
    if (items.size() >= kMuchDataItems) ShowDataMessage(kMuchDataText, MB_ICONINFORMATION);
    return 1;
}

void LaserDataApp::ShowReadFailure() const {
    const QString text = QString::fromStdString(orvane::ProgramText(kDrawingUnreadText))
                             .arg(QString::fromStdString(orvane::InProgramLanguage(source_->ReadFailure())))
                             .trimmed();
    MessageBox(QApplication::activeWindow(), text, QString::fromStdString(orvane::ProgramText(kOutputCaption)),
               MB_OK | MB_ICONWARNING);
}

// Serpentine: along the first row forward, the next backward, and so on. Rows and columns below
// 1 count as 1, so the layout always ends.
int LaserDataApp::ComputeArrayLayout() {
    arrayOffsets.clear();
    int32_t rows = std::max(exportRows, 1), columns = std::max(exportColumns, 1);
    if (int64_t{rows} * columns > kMostArrayCopies) {
        ShowDataMessage(kArrayTooLargeText, MB_ICONWARNING);
        rows = columns = 1;
    }
    const double w = workData_.xmax - workData_.xmin, h = workData_.ymax - workData_.ymin;
    double largestX = kExtentStart, largestY = kExtentStart;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t step = 0; step < columns; ++step) {
            const int32_t j = i % 2 == 0 ? step : columns - 1 - step;
            const double dx = (i % 2 ? exportColumnCW : 0.0) + (w + exportRowSpace) * j;
            const double dy = (h + exportColumnSpace) * i + (j % 2 ? exportRowCW : 0.0);
            arrayOffsets.emplace_back(dx, dy);
            largestX = std::max(largestX, dx), largestY = std::max(largestY, dy);
        }
    }
    arrayMinX = workData_.xmin, arrayMinY = workData_.ymin;
    arrayMaxX = workData_.xmax + largestX, arrayMaxY = workData_.ymax + largestY;
    return 1;
}

// ------------------------------------------------------------------------------ split blocks

// Bands of feedLength from 0 up, each starting at the lowest item left. An item taller than the
// feed (or any item when the feed is 0 or less) gets a band of its own, from its lower to its
// upper bound, so the bands always advance.
bool LaserDataApp::ComputeSplitBlocks() {
    blockBoundaries.clear();
    if (supportSplitBlock == 0) {
        blockBoundaries = {0.0, kWholeTable};
        return true;
    }
    kestrix::GeoEntityList all;
    for (int32_t layer : workData_.identifiers) {
        kestrix::GeoEntityList items;
        if (GetLayerItems(layer, items) == 0) {
            kestrix::FreeGeoEntityList(all);
            return false;
        }
        for (auto& item : items) all.push_back(std::move(item));
    }
    std::vector<double> lower;
    std::vector<double> upper;
    for (auto& item : all) {
        item->Analyse(kBoundaryMargin);
        const bool path = IsPathItem(*item);
        lower.push_back(path ? item->yMin : 0.0);
        upper.push_back(path ? item->yMax : 0.0);
    }
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return QuantisedY(lower[x]) < QuantisedY(lower[y]); });
    double g = 0.0;
    while (true) {
        std::vector<size_t> left;
        for (size_t k : order) {
            if (!(upper[k] < g + feedLength)) left.push_back(k);
        }
        // Nothing fits a band that starts at the first item: that item is taller than the feed
        // (or there is no feed) and makes a band of its own up to its upper bound.
        if (!order.empty() && left.size() == order.size() && lower[order.front()] <= g) {
            const double top = upper[order.front()];
            std::erase_if(left, [&](size_t k) { return k == order.front() || upper[k] <= top; });
        }
        blockBoundaries.push_back(g);
        order = std::move(left);
        if (order.empty()) break;
        g = lower[order.front()];
    }
    blockBoundaries.push_back(arrayMaxY);
    kestrix::FreeGeoEntityList(all);
    return true;
}

void LaserDataApp::WriteSplitBlocks(const std::string& twin) const {
    shell::WriteIniInt(twin, kDataSection, "SPLITBLOCK_NUMBER", static_cast<int32_t>(blockBoundaries.size()));
    for (size_t i = 0; i < blockBoundaries.size(); ++i) {
        shell::WriteIniDouble(twin, kDataSection, "SPLITBLOCK_NUMBER_" + std::to_string(i), blockBoundaries[i]);
    }
}

void LaserDataApp::AssignBlockNumbers(kestrix::GeoEntityList& items) {
    if (supportSplitBlock == 0) return;
    // The block of each contour's own band, kept apart from the numbers nesting gives below.
    std::unordered_map<const kestrix::GeoEntity*, std::string> bandBlocks;
    for (auto& item : items) {
        if (!IsPathItem(*item)) continue;
        item->Analyse(kBoundaryMargin);
        int32_t block = 0;
        for (size_t b = blockBoundaries.size(); b-- > 0;) {
            if (blockBoundaries[b] - kBoundaryMargin <= item->yMin) {
                block = static_cast<int32_t>(b);
                break;
            }
        }
        const std::string& band = bandBlocks[item.get()] = std::to_string(block);
        item->SetParam(kSplitGroup, kBlockKey, band);
    }
    // A contour is machined in the block of the contour right around it: the block of that
    // contour's band, whatever lies around that one in turn.
    PathOrdering nesting;
    nesting.mode = 0;
    nesting.nestFlags = 1;
    nesting.sortByArea = 0;
    nesting.bandHeight = 0.0;
    nesting.allowStartChange = 0;
    nesting.Build(items);
    std::vector<kestrix::GeoEntity*> out;
    std::vector<int16_t> codes;
    nesting.Order(out, codes);
    const auto& nodes = nesting.Nodes();
    for (const PathNode& node : nodes) {
        if (node.parent < 0) continue;
        kestrix::GeoEntity* item = nesting.Items()[static_cast<size_t>(node.itemIndex)];
        const kestrix::GeoEntity* around =
            nesting.Items()[static_cast<size_t>(nodes[static_cast<size_t>(node.parent)].itemIndex)];
        const auto band = bandBlocks.find(around);
        if (band != bandBlocks.end()) item->SetParam(kSplitGroup, kBlockKey, band->second);
    }
}

// ------------------------------------------------------------------------------------ output

kestrix::GeoEntityList LaserDataApp::TakeBlockItems(kestrix::GeoEntityList& items, size_t block) {
    kestrix::GeoEntityList selected;
    const std::string wanted = std::to_string(block);
    const auto inBlock = [&](const auto& item) {
        return item && item->GetParam(kSplitGroup, kBlockKey, "0") == wanted;
    };
    // Without split blocks every item is in the one block: the list is handed over whole, not
    // copied into a second one beside a list of nulls while the layer is planned.
    if (std::all_of(items.begin(), items.end(), inBlock)) {
        selected.swap(items);
        return selected;
    }
    for (auto& item : items) {
        if (inBlock(item)) selected.push_back(std::move(item));
    }
    return selected;
}

// The records of every list of the layer are numbered on from pointIndex, then the lists are
// written TechnicsWorkTimes times (copies carry the same numbers).
bool LaserDataApp::WriteLayer(OutputDataWriter& writer, int32_t layer, int32_t& pointIndex) {
    const std::string twin = GetSettingsFileName();
    const auto repeats =
        static_cast<int16_t>(shell::ParseInt(shell::ReadIniString(twin, LayerSectionOf(layer), kWorkTimesKey, "1")));
    kestrix::GeoEntityList items;
    if (GetLayerItems(layer, items) == 0) return false;
    AssignBlockNumbers(items);
    OutputRecordLists lists;
    bool generated = true;
    for (size_t b = 0; b + 1 < blockBoundaries.size() && generated; ++b) {
        kestrix::GeoEntityList selected = TakeBlockItems(items, b);
        OutputRecordLists blockLists;
        generated = technics_.GenerateLayer(layer, selected, blockLists);
        for (auto& item : selected) items.push_back(std::move(item));
        for (auto& list : blockLists) {
            list->header.SetParam(kSplitGroup, kBlockKey, std::to_string(b));
            lists.push_back(std::move(list));
        }
    }
    if (generated) {
        for (auto& list : lists) pointIndex = list->AssignPointIndices(pointIndex);
        for (int16_t copy = 0; copy < repeats; ++copy) {
            for (auto& list : lists) writer.WriteList(*list);
        }
    }
    std::erase_if(items, [](const auto& item) { return !item; });
    kestrix::FreeGeoEntityList(items);
    FreeOutputRecordLists(lists);
    return generated;
}

// The items and records of a large job are freed by the time its file is written, but the heap
// and the slabs of the curves keep their pages for a next burst: a million copies left 2.4 GB
// resident until the program quit. They go back to the system now; the next Calculate makes them
// again, at a small part of its own cost.
namespace {

void GiveBackFreedMemory() {
    ge::detail::ReleaseSpareSlabs();
    malloc_trim(0);
}

}  // namespace

// Writes only at level 2. A failed layer, or a cancel, ends the file with the blocks written so
// far (the end tag is always written), leaves level 2 and answers 0: a partial file must not be
// taken for the whole job. A drawing that could not be read whole writes nothing at all: the
// previous file stays, level 2 stays, and the operator is told why.
//
// The file and its twin change as a pair: the new file takes the old one's place only once it is
// complete, and the twin's split blocks and level follow it. A Calculate killed before that keeps
// the old pair; one killed between the two finds level 2 in the twin, which asks for the output
// data to be made again rather than offering a file the twin does not describe.
int LaserDataApp::WriteOutputData() {
    TakeFields();
    if (technics_.GetModifiedLevel() != kOutputChanged) return 1;
    drawingUnread_ = false;
    if (!ComputeSplitBlocks()) {
        ShowReadFailure();
        GiveLevel();
        return 0;
    }
    OutputDataWriter writer(name);
    if (!writer.Create(GetOutputFileName())) {
        GiveLevel();
        return 0;
    }
    std::unique_ptr<shell::CProcessingDlg> dialog;
    if (::g_ResourceManager) {
        dialog = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
        if (dialog->Create()) dialog->show();
    }
    bool failed = false;
    int32_t pointIndex = 0;
    const std::vector<int32_t> layers = workData_.identifiers;
    for (size_t position = 0; position < layers.size() && !failed; ++position) {
        if (dialog) {
            dialog->m_text =
                shell::MakeProgressText(orvane::ProgramText(kCalculatingText), static_cast<int32_t>(position) + 4);
            dialog->Pump();
            if (dialog->m_cancel) {
                failed = true;
                break;
            }
        }
        failed = !WriteLayer(writer, layers[position], pointIndex);
    }
    if (drawingUnread_) {
        writer.Discard();
        dialog.reset();
        ShowReadFailure();
        GiveLevel();
        return 0;
    }
    const bool cancelled = dialog && dialog->m_cancel;
    const std::string twin = GetSettingsFileName();
    if (!twin.empty()) shell::WriteIniInt(twin, kDataSection, "ModifyTechCFG", kOutputChanged);
    failed = !writer.Close() || failed;
    dialog.reset();
    GiveBackFreedMemory();
    if (cancelled) ShowDataMessage(kCalculationCancelledText, MB_ICONINFORMATION);
    technics_.MarkModified(failed ? kOutputChanged : kOutputUpToDate);
    if (!twin.empty()) {
        WriteSplitBlocks(twin);
        shell::WriteIniInt(twin, kDataSection, "ModifyTechCFG", technics_.GetModifiedLevel());
    }
    MachineSideHooks& machine = GetMachineSideHooks();
    machine.ResetCorrections();
    machine.ReloadWorkSettings();
    GiveLevel();
    return failed ? 0 : 1;
}

int LaserDataApp::CheckLayers() {
    int result = 1;
    drawingUnread_ = false;
    std::unique_ptr<shell::CProcessingDlg> dialog;
    if (::g_ResourceManager) {
        dialog = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
        if (dialog->Create()) dialog->show();
    }
    for (size_t position = 0; position < workData_.identifiers.size(); ++position) {
        if (dialog) {
            dialog->m_text =
                shell::MakeProgressText(orvane::ProgramText(kCalculatingText), static_cast<int32_t>(position));
            dialog->Pump();
            if (dialog->m_cancel) break;
        }
        kestrix::GeoEntityList items;
        if (GetLayerItems(workData_.identifiers[position], items) == 0) {
            result = 0;
            break;
        }
        result = technics_.CheckLayer(workData_.identifiers[position], items) ? 1 : 0;
        kestrix::FreeGeoEntityList(items);
        if (!result) break;
    }
    dialog.reset();
    if (drawingUnread_) ShowReadFailure();
    return result;
}

// ---------------------------------------------------------------------------- simulation

int LaserDataApp::Simulate() {
    double penX = logicOrgX, penY = logicOrgY;
    for (const auto& [dx, dy] : arrayOffsets) {
        simulation_->SetRunOrigin(dx, dy, penX, penY);
        if (simulation_->Run() == 0) return 0;
        simulation_->GetPosition(penX, penY);
    }
    simulation_->DrawSegment(penX, penY, logicOrgX, logicOrgY, simulation_->MoveColour(), kPathStep,
                             simulation_->ShadowOffset());
    return 1;
}

// The frame refuses a second replay, and Esc reaches this one, until its closing stroke has
// ended, not only while a pass runs; a stop that came during that stroke is dropped with it.
int LaserDataApp::RunSimulation(IDisplay* display) {
    if (SimulationRunning() == 1) return 0;
    simulating_ = true;
    simulation_->SetDisplay(display);
    const auto end = [this] {
        simulation_->SetDisplay(nullptr);
        simulation_->ClearStopRequest();
        simulation_->Hold(false);
        simulating_ = false;
    };
    int result = 0;
    try {
        result = Simulate();
    } catch (...) {
        end();
        throw;
    }
    end();
    return result;
}

int LaserDataApp::SimulationRunning() const { return simulating_ ? 1 : simulation_->RunFlag(); }

int LaserDataApp::EstimateWorkTime() {
    simulation_->SetRunOrigin(0.0, 0.0, logicOrgX, logicOrgY);
    simulation_->SetArrayCopies(static_cast<int32_t>(arrayOffsets.size()));
    return simulation_->EstimateWorkTime();
}

void InstallLaserDataApp() {
    orvane::SetDataSideFactory([]() -> std::unique_ptr<orvane::DataSide> { return std::make_unique<LaserDataApp>(); });
}

}  // namespace technics
