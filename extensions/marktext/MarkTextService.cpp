// The text-to-outline service of UxDbMarkText (IUxDbMarkText): the settings the DXF readers make,
// and ConvertToContour with the inline fonts of multi-line text.
#include <algorithm>
#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "extensions/marktext/ContourText.h"
#include "extensions/marktext/MarkTextFonts.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/DataFolder.h"

namespace marrowby {

namespace {

constexpr int kMissingFontText = 210;
// An oblique angle (radians) this small draws upright.
constexpr double kSmallestOblique = 0.001;
// Row spacing factors of DXF texts are multiples of this share of the text height.
constexpr double kRowSpaceShare = 0.667;

// A null BSTR gives an empty string, so the callers below need no null check of their own.
std::string Utf8(BSTR text) { return text ? com::BstrToUtf8(text) : std::string(); }

// Changes only A to Z, whatever the locale. The bytes of multi-byte UTF-8 characters lie outside
// that range and pass through unharmed.
std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// A TrueType font file name ("Arial.TTF", "simsun.ttc") as the face the system gives its file.
std::string TrueTypeFaceOfFile(const std::string& fileName) {
    // The search for ".ttf" below is case-sensitive, so the name must come in lower case, as
    // SelectFont passes it.
    std::string face = FindTrueTypeFace(fileName);
    if (!face.empty()) return face;
    std::string collection = fileName;
    // A face may live in a collection instead, so "simsun.ttf" is tried a second time as
    // "simsun.ttc".
    if (const std::size_t at = collection.find(".ttf"); at != std::string::npos) collection.replace(at, 4, ".ttc");
    face = FindTrueTypeFace(collection);
    if (!face.empty()) return face;
    // With no face found, the name up to its first dot stands in: "abc.ttf" gives "abc". Only a
    // name with nothing before that dot comes back empty, which SelectFont counts as missing.
    return collection.substr(0, collection.find('.'));
}

}  // namespace

// Call this before SetTextTransform and SetRowSpace: both multiply by the height as it stands when
// they run, and a later change of height does not correct their results.
HRESULT UxDbMarkText::SetFontSize(double fHeight, double fWidth) {
    settings_.Height = fHeight;
    settings_.Width = fWidth;
    return S_OK;
}

HRESULT UxDbMarkText::SetTextTransform(double x, double y, double fRotate, double fOblique) {
    return com::GuardCall([&] {
        formatTemplate_.x = 0.0;
        formatTemplate_.y = 0.0;
        settings_.Directory = 0;
        settings_.bEllipse = 0;
        // The move is recorded before the rotation, and the rotation turns about the point moved
        // to, so the text's origin stays at (x, y). Each call appends another pair and replaces no
        // earlier one.
        transformHistory_.push_back({MarkTransform::kMove, x, y, nullptr, nullptr});
        auto centre = kestrix::CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
        kestrix::Call(centre, &IUxGePoint2d::set, x, y);
        transformHistory_.push_back({MarkTransform::kRotate, fRotate, 0.0, std::move(centre), nullptr});
        // Both slants are cleared first, so an angle under the threshold leaves none from an
        // earlier call. A height of 10 with an angle of 0.2618 (15 degrees) gives an HItalic of
        // about 2.68.
        settings_.HItalic = 0.0;
        settings_.VItalic = 0.0;
        // The slant's displacement at the top of a text of this height.
        if (std::fabs(fOblique) > kSmallestOblique) settings_.HItalic = settings_.Height * std::tan(fOblique);
        return S_OK;
    });
}

HRESULT UxDbMarkText::SetFontStyle(BSTR bstrFontName, BSTR bstrBigFontName, int nFontType, LONG* pRet) {
    if (!pRet) return E_POINTER;
    return com::GuardCall([&] {
        // A null big font name is passed on as null, not as an empty name: SelectFont keeps the
        // current SecondName for null and overwrites it for an empty one.
        const std::string bigName = Utf8(bstrBigFontName);
        *pRet = SelectFont(Utf8(bstrFontName), bstrBigFontName ? &bigName : nullptr, nFontType);
        return S_OK;
    });
}

// Makes a font current in settings_ and returns 1, or notes its name for ReportMissingFonts and
// returns 0. SetFontStyle and ApplyInlineFont both choose fonts through it.
LONG UxDbMarkText::SelectFont(const std::string& name, const std::string* bigName, std::int32_t type) {
    // Outside contour mode the choice is also kept as the base font, to which ApplyInlineFont
    // returns for lines without a font code. In contour mode it is left alone, or an inline font
    // would replace it.
    if (contourMode_ == 0) {
        baseFontName_ = name;
        baseBigFontName_ = bigName ? *bigName : std::string();
        baseFontType_ = type;
    }
    LONG found = 1;
    settings_.FontType = type;
    settings_.DefaultName = AsciiLower(name);
    if (bigName) settings_.SecondName = *bigName;
    if (type != 0) {
        // One of the two files is enough for an SHX font. When both are absent the names are
        // cleared, and the empty DefaultName makes ConvertToContour return an empty set.
        if (!ShxFileExists(settings_.DefaultName) && !ShxFileExists(settings_.SecondName)) {
            NoteMissingFont(name);
            settings_.DefaultName.clear();
            settings_.SecondName.clear();
            found = 0;
        }
    } else if (settings_.DefaultName.find(".tt") != std::string::npos) {
        // A name containing ".tt" is taken for a file name and turned into a face name. Other
        // TrueType names count as face names and are kept without a lookup.
        settings_.DefaultName = TrueTypeFaceOfFile(settings_.DefaultName);
        if (settings_.DefaultName.empty()) {
            NoteMissingFont(name);
            found = 0;
        }
    }
    return found;
}

HRESULT UxDbMarkText::SetAlignType(int nType, LONG bSingleText) {
    contourAlign_ = nType;
    singleText_ = bSingleText;
    return S_OK;
}

HRESULT UxDbMarkText::SetRowSpace(double fRowScale) {
    // Needs the height from SetFontSize first: a factor of 1 at height 10 gives a spacing of 6.67.
    settings_.RowSpace = fRowScale * settings_.Height * kRowSpaceShare;
    return S_OK;
}

HRESULT UxDbMarkText::IsContinue(LONG* bRet) {
    if (!bRet) return E_POINTER;
    *bRet = variableText_.CanContinue();
    return S_OK;
}

HRESULT UxDbMarkText::SetCharSpaceLength(double fSpaceLen) {
    settings_.ColSpace = fSpaceLen;
    return S_OK;
}

HRESULT UxDbMarkText::MakeService(IUxDbMarkText** service) {
    if (!service) return E_POINTER;
    *service = nullptr;
    return com::GuardCall([&] {
        const auto made = com::MakeObject<UxDbMarkText>(*this, TakeDefaults{});
        if (!made) return E_OUTOFMEMORY;
        // The new object gives its outlines away in ConvertToContour instead of cloning them.
        made->handsOver_ = true;
        return made->QueryInterface(IUxDbMarkText::iid, reinterpret_cast<void**>(service));
    });
}

HRESULT UxDbMarkText::ConvertToContour(BSTR bstrText, IDispatch** pSet) {
    if (!pSet) return E_POINTER;
    *pSet = nullptr;
    return com::GuardCall([&] {
        com::ComPtr<ISet> set;
        // Without a usable font the caller still gets a set, an empty one, and learns of the
        // missing font from the return value.
        if (settings_.DefaultName.empty()) {
            set = kestrix::CreateCoreObject<ISet>(CLSID_Set);
        } else {
            variableText_.Text = ContourText(Utf8(bstrText));
            variableText_.bVariant = 0;
            variableText_.KeepDefaults = 1;
            // Set before Regenerate, so that a SelectFont during it leaves the base font
            // untouched.
            contourMode_ = 1;
            Regenerate();
            set = handsOver_ ? TakeOutlines() : CloneOutlines();
        }
        *pSet = set.As<IDispatch>().Detach();
        // The set is already handed out here, so S_FALSE reaches the caller together with a valid
        // set that it must release.
        return ReportMissingFonts();
    });
}

// Selects the font a line asks for and returns the text left to draw. An empty result means there
// is nothing to draw, because the line is empty or its font is missing.
std::string UxDbMarkText::ApplyInlineFont(const std::string& line) {
    if (line.empty()) return {};
    if (!StartsWithFontCode(line)) {
        // An earlier line may have left its inline font in settings_, so a line without a code
        // selects the base font again.
        if (!SelectFont(baseFontName_, &baseBigFontName_, baseFontType_)) return {};
        return line.starts_with("\\A1;") ? line.substr(4) : line;
    }
    const InlineFont font = ReadInlineFont(line);
    // Passed as an empty name rather than null, so that SecondName is cleared. Otherwise a big
    // font left from before could make a missing SHX font count as found.
    const std::string noBigFont;
    // A code without a name names no font at all; the line cannot be drawn.
    if (font.name.empty()) {
        NoteMissingFont(line.substr(0, line.find(';')));
        return {};
    }
    if (!SelectFont(font.name, &noBigFont, font.trueType ? 0 : 1)) return {};
    return font.text;
}

// Keeps each name once, in the order first met, so many lines in one missing font add a single
// entry.
void UxDbMarkText::NoteMissingFont(const std::string& name) {
    if (std::find(missingFonts_.begin(), missingFonts_.end(), name) == missingFonts_.end())
        missingFonts_.push_back(name);
}

// Turns the collected names into the error description and empties the list, so the next
// conversion reports only its own. S_FALSE is a success code: a caller testing with FAILED will
// not notice it.
HRESULT UxDbMarkText::ReportMissingFonts() {
    if (missingFonts_.empty()) return S_OK;
    std::string names;
    for (const std::string& name : missingFonts_) names += (names.empty() ? "" : ", ") + name;
    missingFonts_.clear();
    std::string message = LibraryString(kMissingFontText);
    const std::string folder = (win::DataFolder() / "shx").string() + "/";
    std::size_t from = 0;
    // The first "%s" takes the names and the second the folder. A message with fewer placeholders
    // simply leaves out the rest.
    for (const std::string& argument : {names, folder}) {
        const std::size_t at = message.find("%s", from);
        if (at == std::string::npos) break;
        message.replace(at, 2, argument);
        // The search goes on behind the inserted text, so a "%s" inside a font name is not taken
        // for the next placeholder.
        from = at + argument.size();
    }
    com::SetErrorDescription(message, "Marrowby.UxDbMarkText", kestrix::kMarkTextInterface);
    return S_FALSE;
}

}  // namespace marrowby
