#pragma once
// The 2D encoders (DataMatrix, QR Code, PDF417) share this base: the module size, quiet zone and
// inversion the entity sets before each Encode, the turning of a module matrix into cell
// rectangles, and the merging of horizontally touching cells into runs.
//
// Encode hands out a new set of closed five-point polylines, one per merged run of cells, or
// answers 0, hands out nothing and keeps the reason (LastFailure) when the text does not fit the
// chosen symbol, holds a character the chosen mode cannot take, the options cannot make a
// symbol, or the module size is not a positive finite number. A core object that cannot be made
// raises com::ComError.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "extensions/barcode/LinearBarcode.h"
#include "platform/com/ComPtr.h"

namespace marrowby {

enum class MatrixFailure {
    None,
    TooLong,           // the text does not fit the chosen or any symbol
    NotEncodable,      // a character the chosen mode or scheme cannot take
    ImpossibleOptions  // the options (or the module size) make no symbol
};

// A module matrix, row by row; `rows` × `cols` bytes, 1 dark and 0 light.
struct ModuleMatrix {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::uint8_t> dark;

    ModuleMatrix() = default;
    ModuleMatrix(std::int32_t r, std::int32_t c) : rows(r), cols(c), dark(static_cast<std::size_t>(r) * c, 0) {}
    std::uint8_t& at(std::int32_t r, std::int32_t c) { return dark[static_cast<std::size_t>(r) * cols + c]; }
    std::uint8_t at(std::int32_t r, std::int32_t c) const { return dark[static_cast<std::size_t>(r) * cols + c]; }
};

// Runs of cells merged the way MergeMatrixCells merges: a cell continues the run before it when
// its left edge and its bottom lie within 0.001 of the run's right edge and bottom.
std::vector<BarRect> MergeCellRuns(const std::vector<BarRect>& cells);

class CMatrixBarcode {
public:
    virtual ~CMatrixBarcode() = default;

    virtual std::string GetName();
    virtual int Encode(std::string text, ISet** result);
    virtual void OnDataChange(std::string page, std::string attrib, std::string value);
    virtual void FillPage(IUxAttribEditManager* manager, std::string page);
    // The encoder's page title and its options as the page shows them ("EnCode Type \"Number\",
    // ..."), so that a refused text can name the setting to change. Empty for the base.
    virtual std::string PageTitle() const { return {}; }
    virtual std::string OptionsInForce() const { return {}; }

    void SetModuleSize(double height, double width);
    void SetQuietZoneAndInvert(double quietWidth, std::int32_t invert);

    // Replaces the cells of the set by their merged runs, each a closed polyline from its upper
    // left corner, clockwise.
    static void MergeMatrixCells(ISet* cells);

    // Why the last Encode answered 0 (None after a success).
    MatrixFailure LastFailure() const { return m_failure; }

    // The library's text of the string number.
    static std::string Caption(int number);

protected:
    CMatrixBarcode() = default;

    // n = quiet-zone width / module width, truncated; 0 for a width that makes no count.
    std::int32_t QuietModules() const;
    bool ModuleSizeUsable(bool withHeight) const;

    // The cells of a symbol of `rows` × `cols` modules whose module at cell row r (0 at the
    // bottom) and column c is dark when dark(r, c); symbol rows are `rowHeight` high, frame rows
    // and all columns one module width. Quiet zone and inversion as set; merged; handed out.
    int HandOutCells(std::int32_t rows, std::int32_t cols, double rowHeight,
                     const std::function<bool(std::int32_t, std::int32_t)>& dark, ISet** result) const;
    int Fail(MatrixFailure reason) {
        m_failure = reason;
        return 0;
    }

    // The whole-number value of a key of `section` in Default.ini (written back when missing);
    // a value that is no number or lies outside [low, high] counts as the default.
    static std::int32_t ReadOption(const char* section, const char* key, std::int32_t defaultValue, std::int32_t low,
                                   std::int32_t high);
    static void WriteOptions(const char* section, const std::vector<std::pair<const char*, std::int32_t>>& options);
    // The caption of the string number and the value, as one option reads in OptionsInForce.
    static std::string OptionText(int caption, const std::string& value);
    // The index of the first name equal to value, or -1.
    static std::int32_t IndexOf(const std::vector<std::string>& names, const std::string& value);
    // The names as a new core string list.
    static com::ComPtr<IArrayString> StringList(const std::vector<std::string>& names);

    double m_moduleWidth = 0.0;
    double m_moduleHeight = 0.0;
    std::int32_t m_invert = 0;
    double m_quietWidth = 0.0;
    std::string m_name;
    MatrixFailure m_failure = MatrixFailure::None;
};

}  // namespace marrowby
