#pragma once
// The four pages a mark text fills on the attribute bar (COMMON, TEXTCONTEXT, ARRAYPAGE,
// VARIANTTEXTPAGE) and what each edited row does to the text. Values travel as texts: decimals
// "%.4f", counts "%d", read as atof and atoi read them; a value that makes no finite number is
// refused like one below a threshold. The attribute codes are the bar's protocol and are used as
// written, misspellings included.
//
// No edit here records an undo step: each changes the text at once and marks the drawing
// modified. A text on a locked layer is not moved, scaled or turned from these pages; its rows
// show where it stands. Edits come from the bar on the user-interface thread; a handler may call
// the bar back (show a value, refill a page) from inside the edit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/marktext/GlyphGeometry.h"

namespace marrowby {

class UxDbMarkText;

class MarkTextPages {
public:
    // Over the text and the bar and application it was handed; both outlive this object.
    explicit MarkTextPages(UxDbMarkText& text);

    // Adds the four pages with their rows in order.
    void FillPages();
    // Adds one page with its rows; a page the bar holds already keeps its place.
    void FillPage(std::string_view page);
    // Shows the reference point in the position rows (the bar's event 3: the text moved).
    void ShowPosition();
    // One edited row of a page; codes of other pages are not the text's. Raises com::ComError
    // when a core object or the bar fails; a refused file of lines, or an array of more copies
    // than it may hold, comes back as E_INVALIDARG with error info.
    HRESULT Apply(std::string_view page, const std::string& code, const std::string& value);

    // The point of the outline bound that AlignPosition names; none without a bound or for a code
    // outside 1 to 5. Moves, scalings and turns of the pages keep it in place.
    std::optional<std::pair<double, double>> ReferencePoint() const;

private:
    void FillCommon();
    void FillString();
    void FillArray();
    void FillVariant();
    std::vector<std::string> FontNames(int listFlag) const;

    // S_OK when the edited ROWS or COLS leaves the array within its copies; otherwise the row
    // shows the count as it was and the refusal comes back.
    HRESULT CheckArrayCount(const std::string& code, const std::string& value) const;
    void ApplyCommon(const std::string& code, const std::string& value);
    void ApplyString(const std::string& code, const std::string& value);
    void ApplyArray(const std::string& code, const std::string& value);
    HRESULT ApplyVariant(const std::string& code, const std::string& value);
    // False when nothing moved or turned: a locked layer, no number, no reference point.
    bool MoveTo(const std::string& code, const std::string& value);
    void ScaleTo(const std::string& code, const std::string& value);
    bool TurnTo(const std::string& value);
    void SwitchFontType(const std::string& value);
    HRESULT AddTextFile();

    // The handlers' common steps.
    void StoreBounds();
    void Show(const char* page, const char* code, const std::string& value) const;
    void ShowCommonSizes() const;
    void Refresh();
    void Mark() const;
    void Rebuild();
    void Refill(const char* page, const std::string& code);
    std::optional<Box> Bound() const;
    bool OnLockedLayer() const;

    UxDbMarkText& text_;
};

}  // namespace marrowby
