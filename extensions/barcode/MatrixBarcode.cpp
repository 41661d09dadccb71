/*
 * Turns a grid of dark and light cells into closed outlines, one per horizontal run, and reads and
 * stores the options of the matrix symbologies. HandOutCells walks the grid row by row from the
 * lowest y, frame included, collects the cells to be drawn as rectangles and has MergeCellRuns
 * join neighbours before the outlines go into a new set. It uses the module width without checking
 * it; ModuleSizeUsable is the test for that.
 */
#include "extensions/barcode/MatrixBarcode.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/text/DefaultProfile.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/Bstr.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

// Cells whose edges lie closer than this (drawing units) touch.
constexpr double kCellTolerance = 0.001;

// The closed outline of a run from its upper left corner, clockwise.
com::ComPtr<IUxGePolyline2d> RunOutline(const BarRect& r) {
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    // The first corner is repeated as the fifth, which closes the outline.
    const double corners[5][2] = {{r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}, {r.x0, r.y1}};
    for (const auto& corner : corners) Call(polyline, &IUxGePolyline2d::Add, corner[0], corner[1]);
    return polyline;
}

void AddRuns(const std::vector<BarRect>& cells, ISet* set) {
    for (const BarRect& run : MergeCellRuns(cells)) Call(set, &ISet::Add, RunOutline(run).Get());
}

}  // namespace

std::vector<BarRect> MergeCellRuns(const std::vector<BarRect>& cells) {
    std::vector<BarRect> runs;
    for (const BarRect& cell : cells) {
        if (!runs.empty()) {
            BarRect& run = runs.back();
            // Each cell is compared with the latest run alone, so cells must arrive row by row and
            // left to right. Cells at x 0 to 1, 1 to 2 and 3 to 4 give the runs 0 to 2 and 3 to 4.
            // The y0 test keeps a cell of another row from joining when its x happens to fit.
            if (std::fabs(cell.x0 - run.x1) < kCellTolerance && std::fabs(cell.y0 - run.y0) < kCellTolerance) {
                run = {std::min(run.x0, cell.x0), std::min(run.y0, cell.y0), std::max(run.x1, cell.x1),
                       std::max(run.y1, cell.y1)};
                continue;
            }
        }
        runs.push_back(cell);
    }
    return runs;
}

std::string CMatrixBarcode::GetName() { return m_name; }

// Answers 1 without touching the result, so the return value alone does not prove that a set was
// handed out.
int CMatrixBarcode::Encode(std::string /*text*/, ISet** /*result*/) { return 1; }

void CMatrixBarcode::OnDataChange(std::string /*page*/, std::string /*attrib*/, std::string /*value*/) {}

void CMatrixBarcode::FillPage(IUxAttribEditManager* /*manager*/, std::string /*page*/) {}

void CMatrixBarcode::SetModuleSize(double height, double width) {
    m_moduleHeight = height;
    m_moduleWidth = width;
}

void CMatrixBarcode::SetQuietZoneAndInvert(double quietWidth, std::int32_t invert) {
    m_quietWidth = quietWidth;
    m_invert = invert;
}

// The set has to hold its cells in row order, because neighbours are looked for in the order of
// the set.
void CMatrixBarcode::MergeMatrixCells(ISet* cells) {
    LONG count = 0;
    Call(cells, &ISet::get_Count, &count);
    std::vector<BarRect> bounds;
    bounds.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(cells, &ISet::GetAt, i, object.Put());
        bounds.push_back(barcode::BoundsOf(object.Get()));
    }
    Call(cells, &ISet::RemoveAll);
    AddRuns(bounds, cells);
}

std::int32_t CMatrixBarcode::QuietModules() const {
    // A zero module width gives infinity or NaN here, which the test below turns into no frame.
    const double n = m_quietWidth / m_moduleWidth;
    // A frame wider than any symbol is no frame the entity can mean; it would only exhaust memory.
    if (!std::isfinite(n) || n < 1.0 || n > 1000.0) return 0;
    // The fraction is dropped: a quiet width of 2.5 with modules of 0.4 gives 6.25 and so 6
    // modules. The limits above also keep the cast in range.
    return static_cast<std::int32_t>(n);
}

// The height is tested on request only, as HandOutCells takes the row height as an argument and
// needs just the width from the members.
bool CMatrixBarcode::ModuleSizeUsable(bool withHeight) const {
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    return usable(m_moduleWidth) && (!withHeight || usable(m_moduleHeight));
}

int CMatrixBarcode::HandOutCells(std::int32_t rows, std::int32_t cols, double rowHeight,
                                 const std::function<bool(std::int32_t, std::int32_t)>& dark, ISet** result) const {
    // A frame is drawn only for an inverted symbol, where the quiet zone is dark; otherwise it is
    // empty space and needs no cells.
    const std::int32_t n = m_invert ? QuietModules() : 0;
    const double w = m_moduleWidth;
    // Frame rows are one module width high, whatever the row height, so the frame is equally thick
    // on all sides. With 2 rows of height 3 and width 1, row -1 covers -1 to 0, row 1 covers 3 to
    // 6 and row 2 covers 6 to 7.
    const auto rowBand = [&](std::int32_t r) -> std::pair<double, double> {
        if (r < 0) return {r * w, (r + 1) * w};
        if (r < rows) return {r * rowHeight, (r + 1) * rowHeight};
        const double top = rows * rowHeight;
        return {top + (r - rows) * w, top + (r - rows + 1) * w};
    };
    std::vector<BarRect> cells;
    for (std::int32_t r = -n; r < rows + n; ++r) {
        const auto [y0, y1] = rowBand(r);
        const bool frameRow = r < 0 || r >= rows;
        for (std::int32_t c = -n; c < cols + n; ++c) {
            const bool frame = frameRow || c < 0 || c >= cols;
            // The frame is decided first, so dark is called only with indices inside the symbol.
            // The comparison with the invert flag swaps dark and light when it is set.
            const bool cell = frame ? true : (dark(r, c) != (m_invert != 0));
            if (cell) cells.push_back({c * w, y0, (c + 1) * w, y1});
        }
    }
    auto set = CreateCoreObject<ISet>(CLSID_Set);
    AddRuns(cells, set.Get());
    *result = set.Detach();
    return 1;
}

std::int32_t CMatrixBarcode::ReadOption(const char* section, const char* key, std::int32_t defaultValue,
                                        std::int32_t low, std::int32_t high) {
    DefaultProfile profile;
    profile.ProfileInit();
    const std::string text = profile.ProfileGet(section, key, std::to_string(defaultValue));
    profile.ProfileFree();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Limits are inclusive and a value outside them is not clamped: with 0 to 5, a stored 9 gives
    // the default, not 5. Characters after the number are ignored.
    if (end == text.c_str() || value < low || value > high) return defaultValue;
    return static_cast<std::int32_t>(value);
}

void CMatrixBarcode::WriteOptions(const char* section,
                                  const std::vector<std::pair<const char*, std::int32_t>>& options) {
    DefaultProfile profile;
    profile.ProfileInit();
    for (const auto& [key, value] : options) profile.ProfileWriteInt(section, key, value);
    profile.ProfileFree();
}

// The comparison is exact, case included; the first of equal names wins, and -1 means not found.
std::int32_t CMatrixBarcode::IndexOf(const std::vector<std::string>& names, const std::string& value) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == value) return static_cast<std::int32_t>(i);
    return -1;
}

com::ComPtr<IArrayString> CMatrixBarcode::StringList(const std::vector<std::string>& names) {
    auto list = CreateCoreObject<IArrayString>(CLSID_ArrayString);
    // Added in the order of the names, the order IndexOf counts in, so one vector can serve both.
    for (const std::string& name : names) Call(list, &IArrayString::Add, com::Bstr::FromUtf8(name).Get());
    return list;
}

std::string CMatrixBarcode::Caption(int number) { return LibraryString(number); }

std::string CMatrixBarcode::OptionText(int caption, const std::string& value) {
    // A caption of Size with the value 10 reads Size "10".
    return Caption(caption) + " \"" + value + "\"";
}

}  // namespace marrowby
