/*
 * Shows a mark text's properties as rows on four pages of the edit bar and carries the operator's
 * edits back into the entity. The filling functions read the entity and add rows; Apply picks the
 * function for the edited page, which first stores the old bounds for the redraw, then changes the
 * field and shows the value now in force. Edits that alter the outlines end in Rebuild, while
 * others only refresh the view or mark the map as changed. Where an edit changes which rows a page
 * has, the page is emptied and filled again. Captions are looked up by number, and a list row's
 * edit comes back as the chosen caption, which is matched against the same numbers.
 */
#include "extensions/marktext/MarkTextPages.h"

#include <QFileDialog>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/TextFileLines.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/AttribPageRows.h"
#include "extensions/text/FontManager.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

// Page names and row codes are compared as text when an edit comes back, so the spelling here and
// in the filling functions must match that in the Apply functions. A code changed on one side only
// no longer reaches its field.
constexpr const char* kCommonPage = "COMMON";
constexpr const char* kStringPage = "TEXTCONTEXT";
constexpr const char* kArrayPage = "ARRAYPAGE";
constexpr const char* kVariantPage = "VARIANTTEXTPAGE";
// Below these a size or a scaled extent is no size at all.
constexpr double kSmallestBound = 0.00001;
constexpr double kSmallestSize = 0.0001;
constexpr double kSmallestFillGap = 0.001;
// The list flags FontNames hands to the font manager: the FONT row takes the first, the BIGFONT
// row the second.
constexpr int kMainFontList = 1;
constexpr int kBigFontList = 0;
constexpr int kAddTextCaption = 188;

std::string Decimal(double value) { return shell::FormatFixed(value, 4); }
std::string Whole(std::int32_t value) { return std::to_string(value); }

// atof's reading; none for a text that makes no finite number ("nan", "1e999").
std::optional<double> PageDecimal(const std::string& value) {
    const double read = shell::ParseDouble(value);
    return std::isfinite(read) ? std::optional<double>(read) : std::nullopt;
}

std::vector<std::string> Captions(std::initializer_list<int> numbers) {
    std::vector<std::string> captions;
    for (const int number : numbers) captions.push_back(LibraryString(number));
    return captions;
}

// The index of the first caption equal to the value; none when no caption is.
std::optional<std::int32_t> CaptionIndex(std::initializer_list<int> numbers, const std::string& value) {
    // Callers store the position itself, so the numbers must stand in the order in which the page
    // lists them. With 116 to 120, the caption of 118 gives 2, which ApplyCommon stores as
    // AlignPosition 3.
    std::int32_t index = 0;
    for (const int number : numbers) {
        if (LibraryString(number) == value) return index;
        ++index;
    }
    return std::nullopt;
}

// Among equal entries the first one is found.
std::optional<std::int32_t> EntryIndex(const std::vector<std::string>& entries, const std::string& value) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == value) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// No box gives a null bound, which RefreshView passes over when it joins the old areas.
com::ComPtr<IUxGeBound2d> MakeBound(const std::optional<Box>& box) {
    if (!box) return nullptr;
    auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(bound, &IUxGeBound2d::set, box->xMin, box->xMax, box->yMin, box->yMax);
    return bound;
}

com::ComPtr<IUxGePoint2d> MakePoint(std::pair<double, double> point) {
    auto made = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(made, &IUxGePoint2d::put_X, point.first);
    Call(made, &IUxGePoint2d::put_Y, point.second);
    return made;
}

// The text file the operator picks for the list; empty on Cancel.
std::string AskTextFile() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
    // Cancel and an empty selection both give an empty path, which AddTextFile takes as nothing to
    // do.
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

}  // namespace

MarkTextPages::MarkTextPages(UxDbMarkText& text) : text_(text) {}

// ---- Common steps --------------------------------------------------------------------------------

std::optional<Box> MarkTextPages::Bound() const { return text_.GetOutlineBound(false); }

// The point of the text's box that the position rows show and that scaling and turning hold fixed.
// AlignPosition counts from 1: the top corners, the centre, then the bottom corners, left before
// right. For a box from (0, 0) to (10, 4), position 3 gives (5, 2). Without outlines, or with
// another position, there is no point.
std::optional<std::pair<double, double>> MarkTextPages::ReferencePoint() const {
    const std::optional<Box> b = Bound();
    if (!b) return std::nullopt;
    switch (text_.AlignPosition) {
    case 1:
        return std::pair{b->xMin, b->yMax};
    case 2:
        return std::pair{b->xMax, b->yMax};
    case 3:
        return std::pair{(b->xMin + b->xMax) / 2.0, (b->yMin + b->yMax) / 2.0};
    case 4:
        return std::pair{b->xMin, b->yMin};
    case 5:
        return std::pair{b->xMax, b->yMin};
    default:
        return std::nullopt;
    }
}

// A text without a layer counts as unlocked.
bool MarkTextPages::OnLockedLayer() const {
    if (!text_.layer_) return false;
    VARIANT_BOOL locked = VARIANT_FALSE;
    Call(text_.layer_, &IUxLayer::get_Lock, &locked);
    return locked != VARIANT_FALSE;
}

// Must run before an edit changes anything: RefreshView joins these boxes with the new ones, so
// that the old picture is redrawn too. It asks for the outline bound with the same argument, so
// old and new areas are measured alike.
void MarkTextPages::StoreBounds() {
    text_.lastBound_ = MakeBound(text_.GetOutlineBound(true));
    text_.lastArrayBound_ = MakeBound(text_.ComputeArrayBound());
}

void MarkTextPages::Show(const char* page, const char* code, const std::string& value) const {
    text_.TellBar(page, code, value);
}

// A text without outlines shows zero for both sizes.
void MarkTextPages::ShowCommonSizes() const {
    const Box b = Bound().value_or(Box{});
    Show(kCommonPage, "BOUNDX", Decimal(b.Width()));
    Show(kCommonPage, "BOUNDY", Decimal(b.Height()));
}

void MarkTextPages::ShowPosition() {
    const auto point = ReferencePoint().value_or(std::pair{0.0, 0.0});
    Show(kCommonPage, "XPOSTION", Decimal(point.first));
    Show(kCommonPage, "YPOSTION", Decimal(point.second));
}

void MarkTextPages::Refresh() { text_.RefreshView(); }

// Tells the map that its geometry was modified. Without an application there is no map to tell.
void MarkTextPages::Mark() const {
    if (!text_.Application()) return;
    com::ComPtr<IUxMap> map;
    Call(text_.Application(), &IZvApplication::GetMap, map.Put());
    Call(map, &IUxMap::put_MapChangeType, ChangeType_ModifyGeo);
}

// For edits that change the outlines. No Refresh is needed here, since Regenerate ends by
// refreshing the view with the bounds the caller stored before the edit.
void MarkTextPages::Rebuild() {
    text_.Regenerate();
    Mark();
    // The position and size rows follow the new outlines.
    ShowPosition();
    text_.OnDataChange(ChangeType_ModifyGeo, nullptr, nullptr, nullptr);
}

// Needed when an edit changes which rows a page has. The old rows go first, because filling adds
// rows, and the row that was edited is made active again afterwards.
void MarkTextPages::Refill(const char* page, const std::string& code) {
    IUxAttribEditManager* bar = text_.EditManager();
    if (!bar) return;
    Call(bar, &IUxAttribEditManager::DeleteAllAttrib, com::Bstr::FromUtf8(page).Get());
    FillPage(page);
    Call(bar, &IUxAttribEditManager::SetActiveAttrib, com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get());
}

// ---- Filling -------------------------------------------------------------------------------------

void MarkTextPages::FillPages() {
    if (!text_.EditManager()) return;
    FillCommon();
    FillString();
    FillArray();
    FillVariant();
}

// A page name that is none of the four fills nothing.
void MarkTextPages::FillPage(std::string_view page) {
    if (!text_.EditManager()) return;
    if (page == kCommonPage)
        FillCommon();
    else if (page == kStringPage)
        FillString();
    else if (page == kArrayPage)
        FillArray();
    else if (page == kVariantPage)
        FillVariant();
}

void MarkTextPages::FillCommon() {
    const AttribPageRows rows(text_.EditManager(), kCommonPage);
    const auto point = ReferencePoint().value_or(std::pair{0.0, 0.0});
    const Box b = Bound().value_or(Box{});
    rows.Page(105);
    rows.Title(106);
    rows.Check("OUTPUT", 107, text_.Output);
    rows.Text("XPOSTION", 108, Decimal(point.first));
    rows.Text("YPOSTION", 109, Decimal(point.second));
    rows.Text("BOUNDX", 110, Decimal(b.Width()));
    rows.Text("BOUNDY", 111, Decimal(b.Height()));
    rows.Check("SCALEFIX", 112, text_.LockScale);
    rows.Text("ROTATEANGLE", 113, Decimal(text_.RotateAngle));
    rows.Title(114);
    // The list counts from 0 and AlignPosition from 1.
    rows.List("ALIGIN", 115, Captions({116, 117, 118, 119, 120}), text_.AlignPosition - 1);
    rows.Title(126);
    rows.Check("ISARRAY", 127, text_.IsArray);
    // The count and offset rows are there only while the array is on, which is why an edit of
    // ISARRAY fills the page again.
    if (text_.IsArray == 0) return;
    rows.Title(128);
    rows.Text("ROWS", 129, Whole(text_.Row));
    rows.Text("COLS", 130, Whole(text_.Column));
    rows.Title(131);
    rows.Text("COLOFFSET", 132, Decimal(text_.ColumnOffset));
    rows.Text("ROWOFFSET", 133, Decimal(text_.RowOffset));
}

// Reads the list through a font manager of its own instead of the shared one, so the names are
// listed afresh at each filling and the font set for the layouts is left alone.
std::vector<std::string> MarkTextPages::FontNames(int listFlag) const {
    CFontManager fonts;
    const std::int32_t engine = text_.Settings().FontType;
    std::int32_t count = 0;
    fonts.GetFontCount(engine, listFlag, count);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        // A font whose name can't be read is left out, so the list may be shorter than the count,
        // and a position in it need not be the engine's index.
        if (fonts.GetFontName(engine, listFlag, i, name)) names.push_back(std::move(name));
    }
    return names;
}

// Filling this page can also change the entity: an empty font name takes the first of the list,
// and bFill is worked out anew.
void MarkTextPages::FillString() {
    MarkTextSettings& s = text_.Settings();
    const AttribPageRows rows(text_.EditManager(), kStringPage);
    const bool trueType = s.FontType == 0;
    rows.Page(150);
    rows.Title(135);
    rows.MultiText("TEXT", 151, text_.Text().Text);
    rows.Title(176);
    rows.List("FONTTYPE", 177, Captions({178, 179}), trueType ? 0 : 1);
    // A text without a font name takes the first of the list, so that the row names what draws.
    const auto listRow = [&](const char* code, int caption, int listFlag, std::string& name) {
        const std::vector<std::string> names = FontNames(listFlag);
        if (name.empty() && !names.empty()) name = names.front();
        rows.List(code, caption, names, name);
    };
    listRow("FONT", 180, kMainFontList, s.DefaultName);
    // Only SHX text has a second font, so the row is missing for TrueType.
    if (!trueType) listRow("BIGFONT", 181, kBigFontList, s.SecondName);
    rows.Title(193);
    rows.Text("HEIGHT", 152, Decimal(s.Height));
    rows.Text("CHARSPACE", 154, Decimal(s.ColSpace));
    rows.Text("ROTALANGLE", 113, Decimal(s.FAngle));
    rows.Text("HORIZIONITALIC", 155, Decimal(s.HItalic));
    rows.Text("VERTICALITALIC", 156, Decimal(s.VItalic));
    rows.Title(121);
    // Filling needs both a fill mode and a TrueType font: a FillMode of 2 gives 1 with TrueType
    // and 0 with SHX. The rows for angle, gap and edge follow only when it is 1.
    text_.bFill = text_.FillMode != 0 && trueType ? 1 : 0;
    rows.List("FILLMODE", 122, trueType ? Captions({123, 124, 125}) : Captions({123}), text_.FillMode);
    if (text_.bFill == 0) return;
    rows.Text("FILLANGLE", 195, Decimal(text_.FillAngle));
    rows.Text("FILLSPACE", 196, Decimal(text_.FillGap));
    rows.Check("OUTBOUND", 197, text_.OutEdge);
}

void MarkTextPages::FillArray() {
    const MarkTextSettings& s = text_.Settings();
    const AttribPageRows rows(text_.EditManager(), kArrayPage);
    rows.Page(157);
    rows.Title(158);
    rows.List("ARRAYTYPE", 159, Captions({160, 161}), s.bEllipse);
    // The page shows the rows of one layout only, ellipse or rectangle, so a change of ARRAYTYPE
    // has to fill it again.
    if (s.bEllipse != 0) {
        rows.Title(161);
        rows.List("ELLIPSEDIR", 162, Captions({163, 164}), s.UpEllipse == 0 ? 0 : 1);
        rows.Title(189);
        rows.Text("RADIOX", 165, Decimal(s.RadioX));
        rows.Text("RADIOY", 166, Decimal(s.RadioY));
        rows.Text("STARTANGLE", 167, Decimal(s.StartAngle));
        rows.Text("ELLIPSEANGLE", 168, Decimal(s.EllipseAngle));
        return;
    }
    rows.Title(160);
    rows.List("RECTDIR", 162, Captions({169, 170}), s.Directory == 0 ? 0 : 1);
    rows.List("ALIGN", 171, Captions({172, 173, 174, 175}), s.AlignType);
    rows.Title(189);
    rows.Text("RECTWIDTH", 190, Decimal(s.ExtendX));
    rows.Text("RECTHEIGHT", 191, Decimal(s.ExtendY));
    rows.Text("RECTROWSAPCE", 192, Decimal(s.RowSpace));
}

void MarkTextPages::FillVariant() {
    const VariableText& v = text_.Text();
    const AttribPageRows rows(text_.EditManager(), kVariantPage);
    rows.Page(144);
    rows.Title(144);
    rows.Check("BVARIANT", 145, v.bVariant);
    rows.Title(135);
    // VariantType is used as the position in this list, and ApplyVariant stores the position back,
    // so the captions must keep the order of the kinds.
    rows.List("VARIANTTYPE", 183, Captions({184, 185, 186}), v.VariantType);
    switch (v.VariantType) {
    case VariableText::kSerialNumber:
        rows.Text("PREFIX", 146, v.strPrefix);
        rows.Text("NUMBER", 148, v.CurrentNumber);
        rows.Text("SUFFIX", 147, v.strSuffix);
        rows.Text("STEP", 149, Whole(v.nStep));
        break;
    case VariableText::kTime:
        rows.List("TIME", 187, v.TimeFormats, v.CurTime);
        break;
    case VariableText::kTextLine:
        rows.List("VARIANTTEXT", 186, v.FileLines, v.StartLine);
        rows.Button("ADDTEXT", kAddTextCaption, LibraryString(kAddTextCaption));
        break;
    default:
        break;
    }
}

// ---- Edits ---------------------------------------------------------------------------------------

HRESULT MarkTextPages::Apply(std::string_view page, const std::string& code, const std::string& value) {
    if (page == kCommonPage) {
        // The counts are checked before ApplyCommon runs, so a refused array leaves the entity and
        // the stored bounds as they were.
        if (const HRESULT refused = CheckArrayCount(code, value); FAILED(refused)) return refused;
        ApplyCommon(code, value);
    } else if (page == kStringPage) {
        ApplyString(code, value);
    } else if (page == kArrayPage) {
        ApplyArray(code, value);
    } else if (page == kVariantPage) {
        return ApplyVariant(code, value);
    }
    return S_OK;
}

// Tests the typed count together with the other one in force: typing 50 rows with 4 columns checks
// 50 by 4. A refusal puts the old count back into the row and hands the failure to the caller.
HRESULT MarkTextPages::CheckArrayCount(const std::string& code, const std::string& value) const {
    if (code != "ROWS" && code != "COLS") return S_OK;
    const bool rows = code == "ROWS";
    const std::int32_t whole = shell::ParseInt(value);
    const std::int32_t newRows = rows ? whole : text_.Row, newColumns = rows ? text_.Column : whole;
    const HRESULT checked = CheckMarkTextArray(text_, newRows, newColumns);
    if (SUCCEEDED(checked)) return S_OK;
    Show(kCommonPage, code.c_str(), Whole(rows ? text_.Row : text_.Column));
    return checked;
}

// Moves the text by the distance between the typed coordinate and the reference point: from 12 to
// 20 along X is a move of 8, with 0 along Y. The row then shows the coordinate read back from the
// outlines, so a refused value is replaced by the true one. The result tells ApplyCommon whether
// there is anything to redraw.
bool MarkTextPages::MoveTo(const std::string& code, const std::string& value) {
    const bool alongX = code == "XPOSTION";
    const auto point = ReferencePoint();
    const std::optional<double> to = PageDecimal(value);
    const bool moves = point && to && !OnLockedLayer();
    if (moves) {
        const double by = *to - (alongX ? point->first : point->second);
        Call(static_cast<IUxDbEntity*>(&text_), &IUxDbEntity::Move, alongX ? by : 0.0, alongX ? 0.0 : by);
    }
    const auto now = ReferencePoint().value_or(std::pair{0.0, 0.0});
    Show(kCommonPage, code.c_str(), Decimal(alongX ? now.first : now.second));
    return moves;
}

// Turns the typed size into a factor about the reference point, which stays in place. A width
// taken from 40 to 60 gives 1.5; with LockScale on the height grows by 1.5 as well, otherwise its
// factor is 1.
void MarkTextPages::ScaleTo(const std::string& code, const std::string& value) {
    const std::optional<Box> b = Bound();
    if (!b) return;
    const bool alongX = code == "BOUNDX";
    const double extent = alongX ? b->Width() : b->Height();
    const std::optional<double> to = PageDecimal(value);
    // A text one line or one column thin has no extent to take a factor from.
    if (!to || *to < kSmallestBound || extent <= 0.0 || OnLockedLayer()) {
        ShowCommonSizes();
        return;
    }
    const double factor = *to / extent;
    const double other = text_.LockScale != 0 ? factor : 1.0;
    const auto point = MakePoint(ReferencePoint().value_or(std::pair{0.0, 0.0}));
    Call(static_cast<IUxDbEntity*>(&text_), &IUxDbEntity::Scale, point.Get(), alongX ? factor : other,
         alongX ? other : factor);
    // Both sizes are shown, since a locked scale changes the other one too.
    ShowCommonSizes();
    Refresh();
    Mark();
}

// The entity is turned by the difference only: going from 30 to 45 turns it by 15 about the
// reference point.
bool MarkTextPages::TurnTo(const std::string& value) {
    const std::optional<double> to = PageDecimal(value);
    const bool turns = to && !OnLockedLayer();
    if (turns) {
        const auto point = MakePoint(ReferencePoint().value_or(std::pair{0.0, 0.0}));
        const double old = text_.RotateAngle;
        text_.RotateAngle = *to;
        Call(static_cast<IUxDbEntity*>(&text_), &IUxDbEntity::Rotate, point.Get(), *to - old);
    }
    // Shown after a refusal as well, which puts the angle in force back into the row. Size and
    // position are those of the upright box around the text, so a turn can change them.
    Show(kCommonPage, "ROTATEANGLE", Decimal(text_.RotateAngle));
    ShowCommonSizes();
    ShowPosition();
    return turns;
}

// Branches that reach the end redraw the text and mark the map. Those that change nothing visible,
// or did their own redrawing, return earlier, and a refused move or turn returns without marking.
void MarkTextPages::ApplyCommon(const std::string& code, const std::string& value) {
    StoreBounds();
    const std::int32_t whole = shell::ParseInt(value);
    if (code == "XPOSTION" || code == "YPOSTION") {
        if (!MoveTo(code, value)) return;
    } else if (code == "ALIGIN") {
        if (const auto index = CaptionIndex({116, 117, 118, 119, 120}, value))
            text_.AlignPosition = static_cast<short>(*index + 1);
        // The text itself stays where it is; only the point whose coordinates the position rows
        // show is another one.
        ShowPosition();
        Mark();
        return;
    } else if (code == "BOUNDX" || code == "BOUNDY") {
        ScaleTo(code, value);  // marks only what it scaled
        return;
    } else if (code == "SCALEFIX") {
        text_.LockScale = whole;
        Mark();
        return;
    } else if (code == "ROTATEANGLE") {
        if (!TurnTo(value)) return;
    } else if (code == "FILLMODE") {
        if (const auto index = CaptionIndex({123, 124, 125}, value)) text_.FillMode = *index;
        // Kept in step with FillMode and the font type by the same rule as in FillString.
        text_.bFill = text_.FillMode != 0 && text_.Settings().FontType == 0 ? 1 : 0;
    } else if (code == "ISARRAY") {
        text_.IsArray = whole;
        Refill(kCommonPage, code);
    } else if (code == "ROWS" || code == "COLS") {
        std::int32_t& field = code == "ROWS" ? text_.Row : text_.Column;
        // A count of zero or less becomes 1, so the array keeps at least the text itself; the row
        // then shows the 1.
        field = whole <= 0 ? 1 : whole;
        Show(kCommonPage, code.c_str(), Whole(field));
    } else if (code == "ROWOFFSET" || code == "COLOFFSET") {
        double& field = code == "ROWOFFSET" ? text_.RowOffset : text_.ColumnOffset;
        if (const auto read = PageDecimal(value)) field = *read;
        Show(kCommonPage, code.c_str(), Decimal(field));
    } else if (code == "OUTPUT") {
        text_.Output = whole;
    } else {
        Mark();
        return;
    }
    Refresh();
    Mark();
}

// Swaps the font names along with the font type, setting aside those of the kind being left, so
// that switching back brings them up again. Choosing the kind already in force must do nothing: a
// second pass towards TrueType would store the TrueType name as the SHX one.
void MarkTextPages::SwitchFontType(const std::string& value) {
    MarkTextSettings& s = text_.Settings();
    const auto index = CaptionIndex({178, 179}, value);
    if (!index) return;
    if (*index == 0) {
        if (s.FontType == 0) return;
        // The SHX names are set aside before DefaultName is overwritten below.
        s.ShxName = s.DefaultName;
        s.ShxBigName = s.SecondName;
        s.FontType = 0;
        s.DefaultName = s.TrueTypeName;
    } else {
        if (s.FontType != 0) return;
        s.FontType = 1;
        s.TrueTypeName = s.DefaultName;
        s.DefaultName = s.ShxName;
        s.SecondName = s.ShxBigName;
    }
}

// Edits that pass all checks fall through to Rebuild. A refused text or size returns before it,
// and the fill rows with no part in the outlines only mark the map.
void MarkTextPages::ApplyString(const std::string& code, const std::string& value) {
    StoreBounds();
    MarkTextSettings& s = text_.Settings();
    const std::optional<double> decimal = PageDecimal(value);
    // A size below the smallest one, or no number, shows the size in force and changes nothing.
    const auto size = [&](double& field, const char* row) {
        if (!decimal || *decimal < kSmallestSize) {
            Show(kStringPage, row, Decimal(field));
            return false;
        }
        field = *decimal;
        Show(kStringPage, row, Decimal(field));
        return true;
    };
    const auto angle = [&](double& field) {
        // Any finite number is taken, zero and negative ones included; anything else leaves the
        // angle as it was.
        if (decimal) field = *decimal;
        Show(kStringPage, code.c_str(), Decimal(field));
    };
    if (code == "TEXT") {
        // An empty text is refused and the row gets the old one back.
        if (value.empty()) {
            Show(kStringPage, "TEXT", text_.Text().Text);
            return;
        }
        text_.Text().Text = value;
    } else if (code == "FONTTYPE") {
        SwitchFontType(value);
        // The page is filled before Rebuild on purpose: if the font type just chosen has no name
        // yet, filling puts the first of the list into the settings, and the outlines are then
        // made with it.
        Refill(kStringPage, code);
    } else if (code == "FONT") {
        s.DefaultName = value;
    } else if (code == "BIGFONT") {
        s.SecondName = value;
    } else if (code == "HEIGHT") {
        if (!size(s.Height, "HEIGHT")) return;
        // A new height sets the width as well: typing 5 makes both 5. A width of its own has to be
        // given after the height.
        s.Width = s.Height;
    } else if (code == "WIDTH") {
        if (!size(s.Width, "WIDTH")) return;
    } else if (code == "CHARSPACE") {
        if (!size(s.ColSpace, "CHARSPACE")) return;
    } else if (code == "ROTALANGLE") {
        angle(s.FAngle);
    } else if (code == "HORIZIONITALIC") {
        angle(s.HItalic);
    } else if (code == "VERTICALITALIC") {
        angle(s.VItalic);
    } else if (code == "FILLMODE") {
        // ApplyCommon stores the mode and bFill, and the page is then filled again because the
        // rows for angle, gap and edge depend on them.
        ApplyCommon(code, value);
        Refill(kStringPage, code);
        Refresh();
    } else if (code == "FILLANGLE" || code == "FILLSPACE") {
        double& field = code == "FILLANGLE" ? text_.FillAngle : text_.FillGap;
        // The angle may be any number, but the gap must be at least kSmallestFillGap; a smaller
        // one leaves the old gap in force.
        if (decimal && (code == "FILLANGLE" || *decimal >= kSmallestFillGap)) field = *decimal;
        Show(kStringPage, code.c_str(), Decimal(field));
        Mark();
        return;
    } else if (code == "OUTBOUND") {
        text_.OutEdge = shell::ParseInt(value);
        Mark();
        return;
    }
    Rebuild();
}

// Edits of the layout the characters are placed on. A refused size or ellipse angle returns
// without rebuilding; the row has already been given the value in force.
void MarkTextPages::ApplyArray(const std::string& code, const std::string& value) {
    StoreBounds();
    MarkTextSettings& s = text_.Settings();
    const std::optional<double> decimal = PageDecimal(value);
    const auto size = [&](double& field) {
        if (decimal && *decimal >= kSmallestSize) field = *decimal;
        Show(kArrayPage, code.c_str(), Decimal(field));
        return decimal && *decimal >= kSmallestSize;
    };
    if (code == "ARRAYTYPE") {
        if (const auto index = CaptionIndex({160, 161}, value)) s.bEllipse = *index;
        Refill(kArrayPage, code);
    } else if (code == "ELLIPSEDIR") {
        if (const auto index = CaptionIndex({163, 164}, value)) s.UpEllipse = *index;
    } else if (code == "RECTDIR") {
        if (const auto index = CaptionIndex({169, 170}, value)) s.Directory = static_cast<std::int16_t>(*index);
    } else if (code == "ALIGN") {
        if (const auto index = CaptionIndex({172, 173, 174, 175}, value))
            s.AlignType = static_cast<std::int16_t>(*index);
    } else if (code == "RADIOX" || code == "RADIOY" || code == "RECTWIDTH" || code == "RECTHEIGHT") {
        double& field = code == "RADIOX"      ? s.RadioX
                        : code == "RADIOY"    ? s.RadioY
                        : code == "RECTWIDTH" ? s.ExtendX
                                              : s.ExtendY;
        if (!size(field)) return;
    } else if (code == "ELLIPSEANGLE") {
        // The sign is free, so -90 is taken and sweeps the other way. Values near zero such as
        // 0.00005 are refused, as they would leave the arc hardly any length to share out.
        const bool taken = decimal && std::fabs(*decimal) >= kSmallestSize;
        if (taken) s.EllipseAngle = *decimal;
        Show(kArrayPage, "ELLIPSEANGLE", Decimal(s.EllipseAngle));
        if (!taken) return;
    } else if (code == "STARTANGLE" || code == "RECTROWSAPCE") {
        double& field = code == "STARTANGLE" ? s.StartAngle : s.RowSpace;
        // Negative values and zero are allowed here, unlike for the sizes above.
        if (decimal) field = *decimal;
        Show(kArrayPage, code.c_str(), Decimal(field));
    }
    Rebuild();
}

// The one edit function that can fail, as adding a text file may be refused. Edits other than STEP
// and a refused file end in Rebuild, since the variable part decides which text is drawn.
HRESULT MarkTextPages::ApplyVariant(const std::string& code, const std::string& value) {
    StoreBounds();
    VariableText& v = text_.Text();
    if (code == "BVARIANT") {
        v.bVariant = shell::ParseInt(value);
    } else if (code == "VARIANTTYPE") {
        if (const auto index = CaptionIndex({184, 185, 186}, value)) v.VariantType = *index;
        Refill(kVariantPage, code);
    } else if (code == "PREFIX") {
        v.strPrefix = value;
    } else if (code == "SUFFIX") {
        v.strSuffix = value;
    } else if (code == "NUMBER") {
        // Both fields take the number as typed, as text, so leading zeros as in "0007" are kept.
        v.CurrentNumber = v.strCurNumValue = value;
        Show(kVariantPage, "NUMBER", v.CurrentNumber);
    } else if (code == "STEP") {
        v.nStep = shell::ParseInt(value);
        // A step of zero would never move the number on, so it becomes 1, and the row shows that.
        if (v.nStep == 0) v.nStep = 1;
        Show(kVariantPage, "STEP", Whole(v.nStep));
        return S_OK;  // the text shows the next step's number only when it moves on
    } else if (code == "JUMP") {
        VARIANT index{};
        index.vt = VT_I4;
        index.lVal = 0;
        VARIANT_BOOL moved = VARIANT_FALSE;
        // The result isn't looked at: the text is rebuilt below whether or not it moved on.
        Call(static_cast<IUxDbEntity*>(&text_), &IUxDbEntity::Next, index, &moved);
    } else if (code == "TIME") {
        if (const auto index = EntryIndex(v.TimeFormats, value)) v.CurTime = *index;
    } else if (code == "VARIANTTEXT") {
        // The start and the current line are set together, so the text shows the chosen line at
        // once.
        if (const auto index = EntryIndex(v.FileLines, value)) v.CurLine = v.StartLine = *index;
    } else if (code == "ADDTEXT") {
        const HRESULT hr = AddTextFile();
        if (FAILED(hr)) return hr;
    }
    Rebuild();
    return S_OK;
}

// Appends the lines of the chosen file to those already there, so the positions held in CurLine
// and StartLine still name the same lines. Cancel counts as success and adds nothing.
HRESULT MarkTextPages::AddTextFile() {
    const std::string path = AskTextFile();
    if (path.empty()) return S_OK;
    TextFileLines read = ReadTextFileLines(std::filesystem::path(path));
    if (read.outcome == TextFileLines::Outcome::TooLong) {
        // The description is set before the failing result is returned, so that the caller can
        // show why. Nothing has been appended at this point.
        com::SetErrorDescription(TooLongTextFileMessage(path), "Marrowby");
        return E_INVALIDARG;
    }
    VariableText& v = text_.Text();
    for (std::string& line : read.lines) v.FileLines.push_back(std::move(line));
    // The list row was filled with the old lines, so the page is filled again to offer the new
    // ones.
    Refill(kVariantPage, "ADDTEXT");
    return S_OK;
}

}  // namespace marrowby
