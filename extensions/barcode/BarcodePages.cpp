// The attribute bar's pages of both barcode entities: COMMON (placement, size, rotation,
// alignment, array), BARCODE (text, symbology, module sizes, fill) and VARIANTPAGE (serial
// number). Edits are applied to the entity directly and record no undo step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/barcode/BarcodeRegistry.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/EanUpcBarcodes.h"
#include "extensions/barcode/Pdf417Barcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "extensions/text/AttribPageRows.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

// Handed to the error description with each refusal text, so it names the source a host reads next
// to the message.
constexpr const char* kPagesSource = "Marrowby barcode";
constexpr const char* kCommon = "COMMON";
constexpr const char* kBarcode = "BARCODE";
constexpr const char* kVariant = "VARIANTPAGE";
// Smallest width or height ScaleTo accepts. An empty text reads as 0 and falls below it, which the
// size refresh in OnDataChange relies on.
constexpr double kMinSize = 0.00001;
constexpr double kMinFillGap = 0.001;
// Positions, sizes and spacings beyond 10 km are typing errors, and repeated ones would leave the
// bounds infinite.
constexpr double kMaxExtent = 1e7;

// Four decimals, so 12.34567 shows as 12.3457. The position rows feed such rounded texts back into
// ApplyCommon, where they act as typed values.
std::string Fixed4(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

std::string Whole(long long v) { return std::to_string(v); }

com::Bstr B(const std::string& text) { return com::Bstr::FromUtf8(text); }

// atof, with the texts that make no finite number ("nan", "inf", "1e999") told apart.
std::optional<double> FiniteNumber(const std::string& text) {
    // A text without a leading number reads as 0 and "12mm" as 12; neither counts as non-finite,
    // so range checks are left to the callers.
    const double v = std::atof(text.c_str());
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

bool HasNonFinite(const std::string& text) { return !FiniteNumber(text); }

// The order carries meaning: the name at index i stands for alignPosition_ i + 1. String 118, the
// third, is therefore code 3, the centre in AlignPointOf.
std::vector<std::string> AlignNames() {
    std::vector<std::string> names;
    for (int n = 116; n <= 120; ++n) names.push_back(LibraryString(n));
    return names;
}

std::vector<std::string> FillNames() { return {LibraryString(124), LibraryString(125)}; }

// The index of a name in this list is the barCodeType that ApplyBarcode stores, so the names must
// stay in registry order, with none left out or sorted.
std::vector<std::string> LinearNames() {
    BarcodeRegistry registry;
    std::int32_t count = 0;
    registry.GetCount(count);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        registry.GetName(i, name);
        names.push_back(name);
    }
    return names;
}

// The data digits of a full EAN/UPC number typed with its check digit: nullopt when the text is
// not such a number, an empty string with `wrong` set when its check digit does not match.
std::optional<std::string> CheckedEanUpcData(std::int32_t type, const std::string& text, bool& wrong) {
    wrong = false;
    // Indexed by type 0 to 3; the check on the next line must keep other types away from the
    // array.
    const std::size_t lengths[] = {13, 8, 12, 8};
    if (type < 0 || type > 3 || text.size() != lengths[type]) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Type 3 is the eight-digit UPC-E form: a leading 0, six data digits and the check digit. Only
    // the six in the middle are returned.
    if (type == 3 && text[0] != '0') return std::nullopt;
    std::string data = type == 3 ? text.substr(1, 6) : text.substr(0, text.size() - 1);
    // A UPC-E check digit is that of the expanded number. "01234565" gives the data "123456",
    // whose expansion 01234500006 weighs to 5, the last digit typed.
    const std::string weighed = type == 3 ? CEanUpcBarcode::ExpandUpcE(data) : data;
    // For type 1, "12345670" weighs 1234567 to 60, so the check digit is 0 and "1234567" is
    // returned; "12345671" sets wrong and returns an empty string.
    wrong = CEanUpcBarcode::CheckDigitMod10(weighed) != text.back() - '0';
    return wrong ? std::string() : data;
}

// A copy of one encoder's options and a way to put them (and their Default.ini section) back.
template <class Encoder>
std::function<void()> KeepAs(CMatrixBarcode& encoder) {
    // An encoder of another class gives an empty function, which tests false and lets KeepOptions
    // try the next class.
    auto* own = dynamic_cast<Encoder*>(&encoder);
    if (!own) return {};
    // The copy is shared because std::function needs a copyable callable. The encoder itself is
    // held by plain pointer, so the undo must not outlive it.
    auto copy = std::make_shared<Encoder>(*own);
    return [own, copy] {
        *own = *copy;
        own->OnDataChange(kBarcode, "", "");  // no attribute: only writes the options back
    };
}

// Tries the three encoder classes in turn. The result is empty when none fits, so a caller must
// test it before calling it.
std::function<void()> KeepOptions(CMatrixBarcode& encoder) {
    if (auto undo = KeepAs<CBarcodeDataMatrix>(encoder)) return undo;
    if (auto undo = KeepAs<CBarcodeQrCode>(encoder)) return undo;
    return KeepAs<CBarcodePdf417>(encoder);
}

// Leaves the reason in the COM error description and returns the failing code, so a caller can
// refuse an edit with a single return. It writes no row; the value in force must be put back
// separately.
HRESULT Refused(const std::string& why) {
    com::SetErrorDescription(why, kPagesSource);
    return E_INVALIDARG;
}

}  // namespace

// ---- Binding ---------------------------------------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::SetRefApplication(IDispatch* pRefApp) {
    // Cleared first, so a null argument or an object without IZvApplication leaves no application.
    // MarkChanged then does nothing, and the array check gets a null map.
    refApp_ = nullptr;
    if (pRefApp) {
        // Held without a count, as the bar holds the entity's view of it.
        com::ComPtr<IZvApplication> app;
        if (SUCCEEDED(pRefApp->QueryInterface(IID_IZvApplication, reinterpret_cast<void**>(app.Put()))))
            refApp_ = app.Get();
    }
    return S_OK;
}

// Stores the bar that the fill and row methods write to. With a null bar UpdateData returns at
// once and SetRow drops its text, while edits still take effect on the entity.
template <class Own>
HRESULT BarcodeEntity<Own>::SetFoucs(IUxAttribEditManager* pRefAttribEditBar) {
    refAttribEditBar_ = pRefAttribEditBar;
    return S_OK;
}

// Does nothing, not even forget the bar; that takes a SetFoucs call with null.
template <class Own>
HRESULT BarcodeEntity<Own>::LostFocus() {
    return S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::UpdateData(VARIANT_BOOL bSaveAndValidate) {
    if (!refAttribEditBar_) return S_OK;
    return com::GuardCall([&] {
        // Only the filling direction has work to do. On a save there is nothing left to collect,
        // since each edit was applied when it came through OnDataChange. The remembered page is
        // activated in both directions.
        if (!bSaveAndValidate) {
            FillCommonPage();
            FillBarcodePage();
            FillVariantPage();
        }
        if (!settings_.activePage.empty())
            Call(refAttribEditBar_, &IUxAttribEditManager::SetActivePage, B(settings_.activePage).Get());
        return S_OK;
    });
}

// Entry point of all edits. Types 2 and 3 ignore page and code and refresh the size and position
// rows; any other type is sent on by page code to ApplyCommon, ApplyBarcode or ApplyVariant. An
// unknown page is accepted without effect.
template <class Own>
HRESULT BarcodeEntity<Own>::OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) {
    // Null strings become empty texts, which lets Rebuild call this method with three null
    // pointers.
    const std::string page = strPageCode ? com::BstrToUtf8(strPageCode) : "";
    const std::string code = strAttribCode ? com::BstrToUtf8(strAttribCode) : "";
    const std::string text = strNewValue ? com::BstrToUtf8(strNewValue) : "";
    return com::GuardCall([&]() -> HRESULT {
        if (nEvenType == 2) {
            // The empty text is deliberate input: it reads as 0, ScaleTo turns it down as too
            // small and writes the current size into the row. Nothing is scaled.
            ApplyCommon("BOUNDX", "");
            return ApplyCommon("BOUNDY", "");
        }
        if (nEvenType == 3) {
            double x = 0.0, y = 0.0;
            // Without bounds there is no point to round or show, so the position rows stay as they
            // are.
            if (!GetAlignPoint(x, y)) return S_OK;
            // Re-applies the align point rounded to four decimals, which may move the entity
            // slightly. At x = 10.00004 the text is "10.0000" and the move is -0.00004; a second
            // pass finds no difference and moves nothing.
            ApplyCommon("XPOSTION", Fixed4(x));
            return ApplyCommon("YPOSTION", Fixed4(y));
        }
        if (page == kCommon) return ApplyCommon(code, text);
        if (page == kBarcode) return ApplyBarcode(code, text);
        if (page == kVariant) return ApplyVariant(code, text);
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::SetActivePage(BSTR strPageCode) {
    // Kept in the settings, so the next UpdateData brings the same page to the front again.
    settings_.activePage = strPageCode ? com::BstrToUtf8(strPageCode) : "";
    return S_OK;
}

// ---- Shared helpers ----------------------------------------------------------------------------

template <class Own>
void BarcodeEntity<Own>::SetRow(const char* page, const char* code, const std::string& value) const {
    if (refAttribEditBar_)
        Call(refAttribEditBar_, &IUxAttribEditManager::SetAttribValue, B(page).Get(), B(code).Get(), B(value).Get());
}

// Returns false and leaves x and y untouched when there are no outlines or they have no bounds.
// Callers that ignore the result start both at 0 for that reason.
template <class Own>
bool BarcodeEntity<Own>::GetAlignPoint(double& x, double& y) const {
    const std::optional<BarRect> b = outlines_ ? barcode::BoundsOfSet(outlines_.Get()) : std::nullopt;
    if (!b) return false;
    AlignPointOf(*b, x, y);
    return true;
}

// Picks the point of the bounds that position rows show and that scaling and rotation hold on to.
// For bounds of 0 to 40 by 0 to 10, code 1 gives (0, 10), code 3 gives (20, 5) and code 5 gives
// (40, 0).
template <class Own>
void BarcodeEntity<Own>::AlignPointOf(const BarRect& bound, double& x, double& y) const {
    const BarRect& b = bound;
    switch (alignPosition_) {
    case 1:
        x = b.x0, y = b.y1;
        break;
    case 2:
        x = b.x1, y = b.y1;
        break;
    case 4:
        x = b.x0, y = b.y0;
        break;
    case 5:
        x = b.x1, y = b.y0;
        break;
    default:
        x = (b.x0 + b.x1) / 2, y = (b.y0 + b.y1) / 2;
        break;  // 3, and codes no row sets
    }
}

// Tells the map that geometry was modified. It needs the application from SetRefApplication and
// does nothing without one.
template <class Own>
void BarcodeEntity<Own>::MarkChanged() {
    if (!refApp_) return;
    com::ComPtr<IUxMap> map;
    Call(refApp_, &IZvApplication::GetMap, map.Put());
    Call(map, &IUxMap::put_MapChangeType, ChangeType_ModifyGeo);
}

// ---- COMMON --------------------------------------------------------------------------------------

template <class Own>
void BarcodeEntity<Own>::FillCommonPage() {
    const AttribPageRows rows(refAttribEditBar_, kCommon);
    // One walk over the outlines gives both the size and the align point.
    const std::optional<BarRect> bound = outlines_ ? barcode::BoundsOfSet(outlines_.Get()) : std::nullopt;
    // Missing bounds become an empty rectangle, so sizes and positions show as 0.0000.
    const BarRect b = bound.value_or(BarRect{});
    double x = 0.0, y = 0.0;
    if (bound) AlignPointOf(*bound, x, y);
    const BarcodeSettings& s = settings_;
    rows.Page(105);
    rows.Title(106);
    rows.Check("OUTPUT", 107, s.output);
    rows.Text("XPOSTION", 108, Fixed4(x));
    rows.Text("YPOSTION", 109, Fixed4(y));
    rows.Text("BOUNDX", 110, Fixed4(b.x1 - b.x0));
    rows.Text("BOUNDY", 111, Fixed4(b.y1 - b.y0));
    rows.Check("SCALEFIX", 112, s.lockScale);
    rows.Text("ROTATEANGLE", 113, Fixed4(s.rotateAngle));
    rows.Title(114);
    const std::vector<std::string> aligns = AlignNames();
    // The list counts from 0 and the stored code from 1. A code outside 1 to 5 shows entry 2, the
    // centre, matching the default case of AlignPointOf.
    rows.List("ALIGN", 115, aligns, alignPosition_ >= 1 && alignPosition_ <= 5 ? alignPosition_ - 1 : 2);
    rows.Title(126);
    rows.Check("ISARRAY", 127, s.isArray);
    // The count and offset rows exist only while the array is on. That is why switching ISARRAY
    // deletes and refills the whole page.
    if (!s.isArray) return;
    rows.Title(128);
    rows.Text("ROWS", 129, Whole(s.row));
    rows.Text("COLS", 130, Whole(s.column));
    rows.Title(131);
    rows.Text("COLOFFSET", 132, Fixed4(s.columnOffset));
    rows.Text("ROWOFFSET", 133, Fixed4(s.rowOffset));
}

// Scales the entity so that one side gets the typed length, holding the align point. The caller
// must have checked outlines_, which is used here without a test.
template <class Own>
void BarcodeEntity<Own>::ScaleTo(const std::string& code, const std::string& text) {
    const bool alongX = code == "BOUNDX";
    const BarRect b = barcode::BoundsOfSet(outlines_.Get()).value_or(BarRect{});
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    const std::optional<double> v = FiniteNumber(text);
    // A flat symbol has no size to scale from.
    const double factor0 = v && w > 0.0 && h > 0.0 ? *v / (alongX ? w : h) : 0.0;
    // With the scale locked both sides grow, so the longer one is tested. On a 10 by 100 symbol,
    // 2000000 typed for BOUNDX is a factor of 200000 and would make the other side 2e7, past the
    // limit; unlocked, the same width passes.
    const bool tooLarge = factor0 * std::max(settings_.lockScale ? std::max(w, h) : (alongX ? w : h), 0.0) > kMaxExtent;
    if (!v || *v < kMinSize || w <= 0.0 || h <= 0.0 || tooLarge) {
        // Puts the current size back in the row. The size refresh from OnDataChange also ends
        // here, with its empty text.
        SetRow(kCommon, code.c_str(), Fixed4(alongX ? w : h));
        return;
    }
    const double factor = *v / (alongX ? w : h);
    // On a 40 by 10 symbol, 60 typed for BOUNDX is a factor of 1.5: locked it gives 60 by 15,
    // unlocked 60 by 10.
    const double other = settings_.lockScale ? factor : 1.0;
    double x = 0.0, y = 0.0;
    // Read before scaling, so that the point the position rows show is the one held fixed.
    GetAlignPoint(x, y);
    auto anchor = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(anchor, &IUxGePoint2d::put_X, x);
    Call(anchor, &IUxGePoint2d::put_Y, y);
    Scale(anchor.Get(), alongX ? factor : other, alongX ? other : factor);
    RefreshChangedArea();
    // The rows show the size measured after scaling, not the typed one. With a locked scale the
    // other side has changed too and its row is written as well.
    const BarRect n = barcode::BoundsOfSet(outlines_.Get()).value_or(BarRect{});
    SetRow(kCommon, code.c_str(), Fixed4(alongX ? n.x1 - n.x0 : n.y1 - n.y0));
    if (settings_.lockScale) SetRow(kCommon, alongX ? "BOUNDY" : "BOUNDX", Fixed4(alongX ? n.y1 - n.y0 : n.x1 - n.x0));
    MarkChanged();
}

// Applies one edit of the COMMON page. Accepted edits that reach the end mark the map as changed;
// size edits, refusals and unknown codes return earlier.
template <class Own>
HRESULT BarcodeEntity<Own>::ApplyCommon(const std::string& code, const std::string& text) {
    // Has to come before the branches, while the geometry is still the old one. Those that alter
    // the drawing call RefreshChangedArea once they are done.
    RecordBounds();
    const bool hasOutlines = outlines_ != nullptr;
    const bool numeric = code != "ALIGN" && code != "SCALEFIX" && code != "ISARRAY" && code != "OUTPUT";
    if (numeric &&
        (code == "XPOSTION" || code == "YPOSTION" || code == "ROTATEANGLE" || code == "ROWOFFSET" ||
         code == "COLOFFSET") &&
        (HasNonFinite(text) || std::fabs(std::atof(text.c_str())) > kMaxExtent)) {
        // The refused text is replaced by the value in force. Sizes and counts are not covered by
        // this check: ScaleTo tests sizes itself, and counts go through the array check.
        const BarcodeSettings& s = settings_;
        double x = 0.0, y = 0.0;
        GetAlignPoint(x, y);
        const std::string shown = code == "XPOSTION"      ? Fixed4(x)
                                  : code == "YPOSTION"    ? Fixed4(y)
                                  : code == "ROTATEANGLE" ? Fixed4(s.rotateAngle)
                                  : code == "ROWOFFSET"   ? Fixed4(s.rowOffset)
                                                          : Fixed4(s.columnOffset);
        SetRow(kCommon, code.c_str(), shown);
        return Refused("the value " + text + " is no number within 10 km");
    }
    if (code == "XPOSTION" || code == "YPOSTION") {
        double cx = 0.0, cy = 0.0;
        if (!GetAlignPoint(cx, cy)) return S_OK;
        // The typed position is absolute and Move takes a distance: with the align point at x =
        // 10, a typed 25 moves the entity by 15.
        const double d = std::atof(text.c_str()) - (code == "XPOSTION" ? cx : cy);
        // Every rebuild re-applies the rounded point; a move that rounding leaves at nothing
        // would only lengthen the transforms replayed at each rebuild.
        if (std::fabs(d) > 1e-9) {
            if (code == "XPOSTION")
                Move(d, 0.0);
            else
                Move(0.0, d);
            RefreshChangedArea();
        }
        GetAlignPoint(cx, cy);
        SetRow(kCommon, code.c_str(), Fixed4(code == "XPOSTION" ? cx : cy));
    } else if (code == "ALIGN") {
        // The bar sends the name shown, so the choice is found by comparing texts. An unknown name
        // keeps the old alignment.
        const std::vector<std::string> names = AlignNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) {
                alignPosition_ = static_cast<short>(i + 1);
                break;
            }
        // Nothing moves; only the reported point changes. On bounds of 0 to 40 by 0 to 10, going
        // from the centre to code 1 changes the rows from (20, 5) to (0, 10).
        double x = 0.0, y = 0.0;
        GetAlignPoint(x, y);
        SetRow(kCommon, "XPOSTION", Fixed4(x));
        SetRow(kCommon, "YPOSTION", Fixed4(y));
    } else if (code == "BOUNDX" || code == "BOUNDY") {
        if (hasOutlines)
            ScaleTo(code, text);
        else
            SetRow(kCommon, code.c_str(), Fixed4(0.0));
        return S_OK;  // ScaleTo marks the change itself, and a refusal marks none
    } else if (code == "SCALEFIX") {
        settings_.lockScale = std::atoi(text.c_str());
    } else if (code == "ROTATEANGLE") {
        double x = 0.0, y = 0.0;
        // Taken before the turn, as the align point is its centre. Without bounds only the stored
        // angle changes.
        const bool anchored = GetAlignPoint(x, y);
        const double old = settings_.rotateAngle;
        settings_.rotateAngle = std::atof(text.c_str());
        if (anchored) {
            auto anchor = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
            Call(anchor, &IUxGePoint2d::put_X, x);
            Call(anchor, &IUxGePoint2d::put_Y, y);
            // The setting is the absolute angle and Rotate takes the difference: from 30 to 45
            // turns by 15. The old angle must therefore be read before the setting is overwritten.
            Rotate(anchor.Get(), settings_.rotateAngle - old);
            RefreshChangedArea();
        }
        // The bounds stay parallel to the axes, so a quarter turn makes a 40 by 10 symbol 10 by 40
        // and can shift its align point. All five rows are written anew.
        const BarRect b = outlines_ ? barcode::BoundsOfSet(outlines_.Get()).value_or(BarRect{}) : BarRect{};
        GetAlignPoint(x, y);
        SetRow(kCommon, "ROTATEANGLE", Fixed4(settings_.rotateAngle));
        SetRow(kCommon, "BOUNDX", Fixed4(b.x1 - b.x0));
        SetRow(kCommon, "BOUNDY", Fixed4(b.y1 - b.y0));
        SetRow(kCommon, "XPOSTION", Fixed4(x));
        SetRow(kCommon, "YPOSTION", Fixed4(y));
    } else if (code == "ISARRAY") {
        settings_.isArray = std::atoi(text.c_str());
        if (refAttribEditBar_) {
            Call(refAttribEditBar_, &IUxAttribEditManager::DeleteAllAttrib, B(kCommon).Get());
            FillCommonPage();
            // Deleting the rows also removed the one being edited, so it is made active again
            // after the refill.
            Call(refAttribEditBar_, &IUxAttribEditManager::SetActiveAttrib, B(kCommon).Get(), B("ISARRAY").Get());
        }
        RefreshChangedArea();
    } else if (code == "ROWS" || code == "COLS") {
        // Only the typed count is new in the check below; the other is the stored one. With 3 rows
        // and 4 columns, 5 typed for ROWS tests 5 by 4.
        const bool rows = code == "ROWS";
        long long n = std::atoi(text.c_str());
        if (n <= 0) n = 1;
        // Counts that take the drawing past the bound of copies are refused, unless they bring a
        // stored array down (ux::ArrayChangeTaken); they count as if the array were on, as the
        // mark text's do, since counts typed while it is off make copies once it is switched on.
        const long long newRows = rows ? n : settings_.row, newColumns = rows ? settings_.column : n;
        com::ComPtr<IUxMap> map;
        if (refApp_) Call(refApp_, &IZvApplication::GetMap, map.Put());
        std::string reason;
        if (!ux::ArrayChangeTaken(map.Get(), {static_cast<IUxDbEntity*>(this), true, newRows, newColumns},
                                  LibraryString, &reason)) {
            // The setting has not been touched yet, so a refusal only has to restore the row.
            SetRow(kCommon, code.c_str(), Whole(rows ? settings_.row : settings_.column));
            return Refused(reason);
        }
        (rows ? settings_.row : settings_.column) = static_cast<std::int32_t>(n);
        SetRow(kCommon, code.c_str(), Whole(n));
        RefreshChangedArea();
    } else if (code == "ROWOFFSET" || code == "COLOFFSET") {
        double& field = code == "ROWOFFSET" ? settings_.rowOffset : settings_.columnOffset;
        field = std::atof(text.c_str());
        SetRow(kCommon, code.c_str(), Fixed4(field));
        RefreshChangedArea();
    } else if (code == "OUTPUT") {
        settings_.output = std::atoi(text.c_str());
        RefreshChangedArea();
    } else {
        // An unknown code must not mark the map as changed.
        return S_OK;
    }
    MarkChanged();
    return S_OK;
}

// ---- BARCODE -------------------------------------------------------------------------------------

template <class Own>
void BarcodeEntity<Own>::FillBarcodePage() {
    const AttribPageRows rows(refAttribEditBar_, kBarcode);
    // Decided at compile time, because the encoders are reached by a cast to UxDb2DBarCode that is
    // valid for the matrix entity alone.
    constexpr bool kMatrix = std::is_same_v<Own, IUxDb2DBarCode>;
    BarcodeSettings& s = settings_;
    rows.Page(134);
    rows.Title(135);
    rows.Text("TEXT", 136, s.barText);
    bool withHeight = true;
    if constexpr (kMatrix) {
        auto& self = static_cast<UxDb2DBarCode&>(*this);
        rows.Title(198);
        std::vector<std::string> names;
        // Encoder index, list position and barCodeType are the same number; ApplyBarcode looks
        // names up in this order.
        for (std::int32_t i = 0; i < 3; ++i) names.push_back(self.Encoder(i).GetName());
        rows.List("BARCODETYPE", 138, names, s.barCodeType);
        CMatrixBarcode& encoder = self.Encoder(s.barCodeType >= 0 && s.barCodeType <= 2 ? s.barCodeType : 0);
        // The encoder adds its own option rows here. Their codes come back to ApplyBarcode, which
        // passes codes it doesn't handle itself to the same encoder.
        encoder.FillPage(refAttribEditBar_, kBarcode);
        withHeight = encoder.GetName() == "PDF417";
    } else {
        rows.Title(137);
        rows.List("BARCODETYPE", 138, LinearNames(), s.barCodeType);
        rows.Check("CHECKCODE", 139, s.bCheckCode);
    }
    rows.Title(134);
    if (withHeight) rows.Text("BARHEIGHT", 140, Fixed4(s.barHeight));
    rows.Text("BARWIDTH", 141, Fixed4(s.barWidth));
    rows.Text("SPACEWIDTH", 199, Whole(s.quietZone));
    if constexpr (!kMatrix) rows.Check("SHOWTEXT", 143, s.bShowText);
    rows.Check("CONVERT", 142, s.bConvert);
    rows.Title(121);
    // fillMode counts from 1 and the list from 0, so mode 2 selects entry 1.
    rows.List("FILLMODE", 122, FillNames(), static_cast<long long>(s.fillMode) - 1);
    // Filling the page changes the settings too: bFill is set, just as a FILLMODE edit sets it.
    s.bFill = 1;
    rows.Text("FILLANGLE", 195, Fixed4(s.fillAngle));
    rows.Text("FILLSPACE", 196, Fixed4(s.fillGap));
    if constexpr (!kMatrix) rows.Check("OUTBOUND", 197, s.outEdge);
}

// Builds outlines from trial settings and takes both over only on success. After a failure
// settings_ and the old outlines are still in force, and the reason is in the error description.
template <class Own>
HRESULT BarcodeEntity<Own>::Rebuild(BarcodeSettings trial) {
    std::string failure;
    com::ComPtr<ISet> outlines = Build(trial, failure);
    if (!outlines) {
        SaveDefaults(settings_);  // Build wrote the refused settings
        return Refused("the barcode cannot be made: " + failure);
    }
    Commit(std::move(trial), std::move(outlines));
    MarkChanged();
    // Position first, then size, both through ApplyCommon. Neither leads back to Rebuild, so the
    // nested calls end there.
    OnDataChange(3, nullptr, nullptr, nullptr);
    OnDataChange(2, nullptr, nullptr, nullptr);
    return S_OK;
}

// Edits that shape the symbol go into a copy of the settings and take force through Rebuild. The
// fill rows are written to settings_ directly and need no rebuild. Matrix option codes go to the
// encoder, which keeps its own state.
template <class Own>
HRESULT BarcodeEntity<Own>::ApplyBarcode(const std::string& code, const std::string& text) {
    constexpr bool kMatrix = std::is_same_v<Own, IUxDb2DBarCode>;
    RecordBounds();
    BarcodeSettings trial = settings_;
    // For refusals before the rebuild: restores the row to the text given and returns the failing
    // code, with settings_ unchanged.
    const auto refuse = [&](const std::string& shown, const std::string& why) {
        SetRow(kBarcode, code.c_str(), shown);
        return Refused(why);
    };
    // An empty result means accepted, so callers test whether there is a result, not whether it
    // succeeded. The field belongs to the trial and still holds the old value when a refusal shows
    // it.
    const auto module = [&](double& field) -> std::optional<HRESULT> {
        const std::optional<double> v = FiniteNumber(text);
        if (!v || !IsModuleSize(*v)) return refuse(Fixed4(field), "a module size lies between 0.0001 and 100 mm");
        field = *v;
        SetRow(kBarcode, code.c_str(), Fixed4(*v));
        return std::nullopt;
    };
    if (code == "TEXT") {
        if (text.empty()) return refuse(settings_.barText, "the barcode needs a text");
        trial.barText = text;
        if constexpr (!kMatrix) {
            bool wrong = false;
            // A full number typed with a correct check digit is stored without it: "12345670" of
            // type 1 becomes "1234567". A text that is no such number goes on unchanged to the
            // filter.
            if (const auto data = CheckedEanUpcData(trial.barCodeType, text, wrong)) {
                if (wrong) return refuse(settings_.barText, "the check digit of " + text + " is wrong");
                trial.barText = *data;
            }
            // The full-ASCII forms rewrite their own result again; those keep the typed text and
            // only the rebuild filters it.
            if (trial.barCodeType != 8 && trial.barCodeType != 10) {
                // A temporary registry is given the trial's symbology and options, so that the row
                // shows the text as filtered for them.
                BarcodeRegistry registry;
                registry.Select(trial.barCodeType);
                registry.SetOptions(trial.bShowText, trial.bCheckCode, trial.bConvert);
                trial.barText = registry.FilterText(trial.barCodeType, trial.barText);
            }
            SetRow(kBarcode, "TEXT", trial.barText);
        }
    } else if (code == "BARCODETYPE") {
        std::vector<std::string> names;
        if constexpr (kMatrix) {
            for (std::int32_t i = 0; i < 3; ++i)
                names.push_back(static_cast<UxDb2DBarCode&>(*this).Encoder(i).GetName());
        } else {
            names = LinearNames();
        }
        // A name not in the list leaves the type as it was.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) {
                trial.barCodeType = static_cast<std::int32_t>(i);
                break;
            }
        if constexpr (kMatrix) {
            // Each matrix encoder has its own rows, so the page is refilled whatever the outcome.
            // After a failure settings_ still holds the old type, and the refill shows it again.
            const HRESULT hr = Rebuild(trial);
            if (refAttribEditBar_) {
                Call(refAttribEditBar_, &IUxAttribEditManager::DeleteAllAttrib, B(kBarcode).Get());
                FillBarcodePage();
                Call(refAttribEditBar_, &IUxAttribEditManager::SetActiveAttrib, B(kBarcode).Get(),
                     B("BARCODETYPE").Get());
            }
            RefreshChangedArea();
            return hr;
        }
    } else if (code == "BARHEIGHT") {
        if (auto hr = module(trial.barHeight)) return *hr;
    } else if (code == "BARWIDTH") {
        if (auto hr = module(trial.barWidth)) return *hr;
    } else if (code == "SPACEWIDTH") {
        // Tested besides the whole number, because atoll would read "1e999" as 1. A fraction is
        // cut off: "2.7" is taken as 2.
        const std::optional<double> v = FiniteNumber(text);
        const long long n = std::atoll(text.c_str());
        if (!v || n < -1 || n > 1000)
            return refuse(Whole(settings_.quietZone), "the quiet zone lies between -1 and 1000");
        trial.quietZone = static_cast<std::int32_t>(n);
        SetRow(kBarcode, "SPACEWIDTH", Whole(n));
    } else if (code == "CONVERT") {
        trial.bConvert = std::atoi(text.c_str());
    } else if (!kMatrix && code == "CHECKCODE") {
        trial.bCheckCode = std::atoi(text.c_str());
    } else if (!kMatrix && code == "SHOWTEXT") {
        trial.bShowText = std::atoi(text.c_str());
    } else if (code == "FILLMODE" || code == "FILLANGLE" || code == "FILLSPACE" || (!kMatrix && code == "OUTBOUND")) {
        if (code == "FILLMODE") {
            // Compared with the names FillNames puts in the list; another text leaves the mode
            // alone.
            if (text == LibraryString(124))
                settings_.fillMode = 1;
            else if (text == LibraryString(125))
                settings_.fillMode = 2;
            settings_.bFill = 1;
        } else if (code == "FILLANGLE") {
            const std::optional<double> v = FiniteNumber(text);
            if (!v) return refuse(Fixed4(settings_.fillAngle), "the fill angle is no finite number");
            settings_.fillAngle = *v;
            SetRow(kBarcode, "FILLANGLE", Fixed4(*v));
        } else if (code == "FILLSPACE") {
            const std::optional<double> v = FiniteNumber(text);
            // A gap below 0.001 is not reported as an error: the old one stays, the row shows it
            // and the edit returns S_OK.
            if (v && *v >= kMinFillGap) settings_.fillGap = *v;
            SetRow(kBarcode, "FILLSPACE", Fixed4(settings_.fillGap));
        } else {
            settings_.outEdge = std::atoi(text.c_str());
        }
        MarkChanged();
        return S_OK;
    } else if constexpr (kMatrix) {
        CMatrixBarcode& encoder = static_cast<UxDb2DBarCode&>(*this).Encoder(
            trial.barCodeType >= 0 && trial.barCodeType <= 2 ? trial.barCodeType : 0);
        // Must be taken before the encoder sees the edit. The options live in the encoder, not in
        // the trial settings, so dropping the trial would not bring them back.
        const std::function<void()> undo = KeepOptions(encoder);
        encoder.OnDataChange(kBarcode, code, text);
        const HRESULT hr = Rebuild(trial);
        // A failed rebuild leaves the entity as it was, so the encoder must return to the options
        // that symbol was made with. The refill then replaces the refused values on the page.
        if (FAILED(hr) && undo) {
            undo();
            if (refAttribEditBar_) {
                Call(refAttribEditBar_, &IUxAttribEditManager::DeleteAllAttrib, B(kBarcode).Get());
                FillBarcodePage();
                Call(refAttribEditBar_, &IUxAttribEditManager::SetActiveAttrib, B(kBarcode).Get(), B(code).Get());
            }
        }
        return hr;
    } else {
        return S_OK;
    }
    // Reached by the codes that only changed the trial. Some have already written the new value
    // into their row, hence the repair after a failure.
    const HRESULT hr = Rebuild(trial);
    if (FAILED(hr)) {
        // Show what is in force again.
        if (code == "TEXT")
            SetRow(kBarcode, "TEXT", settings_.barText);
        else if (code == "BARHEIGHT")
            SetRow(kBarcode, "BARHEIGHT", Fixed4(settings_.barHeight));
        else if (code == "BARWIDTH")
            SetRow(kBarcode, "BARWIDTH", Fixed4(settings_.barWidth));
        else if (code == "SPACEWIDTH")
            SetRow(kBarcode, "SPACEWIDTH", Whole(settings_.quietZone));
    }
    return hr;
}

// ---- VARIANTPAGE ---------------------------------------------------------------------------------

template <class Own>
void BarcodeEntity<Own>::FillVariantPage() {
    const AttribPageRows rows(refAttribEditBar_, kVariant);
    rows.Page(144);
    rows.Title(144);
    rows.Check("VARIANT", 145, settings_.bVariant);
    rows.Title(135);
    rows.Text("PREFIX", 146, settings_.preFix);
    rows.Text("NUMBER", 148, settings_.serialNum);
    rows.Text("SUFFIX", 147, settings_.sufFix);
    rows.Text("STEP", 149, Whole(settings_.step));
}

// Applies one edit of the serial number page. All codes but STEP go through Rebuild, so a refused
// text or number leaves settings_ as it was.
template <class Own>
HRESULT BarcodeEntity<Own>::ApplyVariant(const std::string& code, const std::string& text) {
    BarcodeSettings trial = settings_;
    if (code == "VARIANT") {
        trial.bVariant = std::atoi(text.c_str());
    } else if (code == "PREFIX" || code == "SUFFIX") {
        (code == "PREFIX" ? trial.preFix : trial.sufFix) = text;
        // A new prefix or suffix makes the current number the serial number: with serialNum "5"
        // and curNum "8", serialNum becomes "8".
        trial.serialNum = trial.curNum;
    } else if (code == "NUMBER") {
        if (text.empty()) {
            SetRow(kVariant, "NUMBER", settings_.serialNum);
            return Refused("the serial number needs a value");
        }
        // Widened before the sign is dropped, since the lowest int has no positive int. "-7"
        // becomes 7, "0042" loses its zeros and a text without digits gives 0.
        const long long n = std::llabs(static_cast<long long>(std::atoi(text.c_str())));
        trial.serialNum = trial.curNum = Whole(n);
        SetRow(kVariant, "NUMBER", trial.serialNum);
    } else if (code == "STEP") {
        settings_.step = std::atoi(text.c_str());
        // A step of 0 would never advance the number, so it becomes 1. Negative steps are kept.
        if (settings_.step == 0) settings_.step = 1;
        SetRow(kVariant, "STEP", Whole(settings_.step));
        MarkChanged();
        return S_OK;
    }
    const HRESULT hr = Rebuild(trial);
    if (FAILED(hr) && code == "NUMBER") SetRow(kVariant, "NUMBER", settings_.serialNum);
    return hr;
}

// The member bodies stand in this source file, so other files can link to them only if they are
// instantiated here. The helpers these methods call are instantiated along with them; a new page
// method called from elsewhere needs its own line.
#define MARROWBY_PAGE_MEMBERS(Own)                                             \
    template HRESULT BarcodeEntity<Own>::SetRefApplication(IDispatch*);        \
    template HRESULT BarcodeEntity<Own>::SetFoucs(IUxAttribEditManager*);      \
    template HRESULT BarcodeEntity<Own>::LostFocus();                          \
    template HRESULT BarcodeEntity<Own>::UpdateData(VARIANT_BOOL);             \
    template HRESULT BarcodeEntity<Own>::OnDataChange(LONG, BSTR, BSTR, BSTR); \
    template HRESULT BarcodeEntity<Own>::SetActivePage(BSTR);

MARROWBY_PAGE_MEMBERS(IUxDbBarCode)
MARROWBY_PAGE_MEMBERS(IUxDb2DBarCode)
#undef MARROWBY_PAGE_MEMBERS

}  // namespace marrowby
