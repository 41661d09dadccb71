// TEXT of DxfImporter: the record's font, size, alignment and placement go to a mark-text object,
// whose outline curves come back through the core-to-geometry conversion.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/dxf/DxfImporter.h"
#include "commands/formats/io/RecordFields.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/base/Angles.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/ge/Vector2d.h"
#include "platform/win/TextCodec.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The record gives rotation and slant in degrees, while SetTextTransform is handed radians.
constexpr double kTextRadiansPerDegree = platform::kRadiansPerDegree;

// Unicode of the bytes 0x80 to 0x9F in Windows-1252 (0 where the code page has none); the rest
// of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One byte gives one UTF-16 unit. A byte the code page leaves undefined gives up the whole text:
// 0x81 reads entry 1 of the table, which is 0. A real zero byte is let through by the second half
// of the test.
std::optional<std::string> Cp1252ToUtf8(std::string_view bytes) {
    std::u16string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char16_t unit = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
        if (unit == 0 && byte != 0) return std::nullopt;
        text += unit;
    }
    return win::Utf16ToUtf8(text);
}

// −1 for anything but a hex digit, which the caller must check before it uses the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\U+XXXX" as its character; ezdxf writes characters outside the drawing's code page so.
std::string ReplaceUnicodeEscapes(std::string_view text) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        const size_t escape = text.find("\\U+", at);
        // A whole escape has seven characters, three for the mark and four for the digits. If
        // fewer are left no later one can be whole either, so the loop ends and the rest is copied
        // as it stands.
        if (escape == std::string_view::npos || escape + 7 > text.size()) break;
        int code = 0;
        bool hex = true;
        // All four digits are looked at even after a bad one; std::max then keeps the −1 out of
        // the sum. "00E9" gives 14 * 16 + 9 = 233.
        for (size_t k = escape + 3; k < escape + 7; ++k) {
            const int digit = HexValue(text[k]);
            hex = hex && digit >= 0;
            code = code * 16 + std::max(digit, 0);
        }
        result.append(text.substr(at, escape - at));
        // 0xD800 to 0xDFFF are halves of surrogate pairs and no characters by themselves, so such
        // an escape stays as text.
        if (hex && (code < 0xD800 || code > 0xDFFF)) {
            result += win::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
            at = escape + 7;
        } else {
            // Only the mark is copied and the search goes on right behind it, so a good escape
            // that follows directly is still found.
            result.append(text.substr(escape, 3));
            at = escape + 3;
        }
    }
    result.append(text.substr(at));
    return result;
}

// The lambda takes unsigned char because std::toupper is undefined for negative values.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// A font file name without any folder: fonts are looked for in the font folders only.
std::string_view WithoutFolders(std::string_view path) {
    // Either kind of slash counts, on any platform: "fonts\sub/txt.shx" gives "txt.shx". The
    // result is a view into `path`.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A factor of the text height, not a length; ToOutlines multiplies it by the height.
double SpaceScale(const char* key, const char* fallback) {
    return shell::ParseDouble(LibrarySettings().ReadProfileString("IMPORTFILE", key, fallback));
}

// `file` is in upper case, apart from an extension added by ResolveFont; `bigFile` keeps its case
// and gets no extension.
struct ResolvedFont {
    std::string file;
    std::string bigFile;
    bool trueType = false;
};

// Folders go first, so that a leading "@" of the file name itself is found. Upper case lets one
// comparison find an extension in any case. "fonts/arial.ttf" gives "ARIAL.TTF" as TrueType, and
// "txt" gives "TXT.shx" as a shape font.
ResolvedFont ResolveFont(const DxfTextStyle& style) {
    ResolvedFont font{UpperCase(WithoutFolders(style.fontFile)), std::string(WithoutFolders(style.bigFontFile))};
    if (font.file.starts_with('@')) font.file.erase(0, 1);
    font.trueType = font.file.find(".TTF") != std::string::npos || font.file.find(".TTC") != std::string::npos;
    if (!font.trueType && font.file.find(".SHX") == std::string::npos) font.file += ".shx";
    return font;
}

// A TEXT or an MTEXT as read, with what the mark-text object needs to lay it out.
struct DxfTextItem {
    // Decides in ToOutlines which placement fields count: attachment and line spacing when set,
    // else the justifications and both points.
    bool multiLine = false;
    std::string text;
    // The height of a record that has no group 40.
    double height = 2.5;
    std::string styleName = "STANDARD";
    double rotation = 0.0;  // degrees
    // Empty when the record has no group 51, and the style's angle is used then. A given 0 is a
    // value and overrides the style.
    std::optional<double> oblique;
    // For TEXT this is the record's group 41, for MTEXT the factor of its style.
    double widthFactor = 1.0;
    // TEXT: the justifications (groups 72, 73) and both alignment points.
    int32_t horizontal = 0;
    int32_t vertical = 0;
    // Groups 10 and 20 give the first point, 11 and 21 the second. AlignType picks one of them for
    // a TEXT.
    double firstX = 0.0, firstY = 0.0;
    double secondX = 0.0, secondY = 0.0;
    // MTEXT: the attachment point (1 to 9) and the line spacing factor; the insertion point is the
    // first point.
    int16_t attachment = 1;
    double lineSpacing = 1.0;

    // Appends the text's outlines; 1 when at least one was appended, else 0. What the mark text
    // says of fonts it could not find goes to `problems` once per different message. DxfRefusal
    // when the mark-text object cannot be made or refuses a call.
    // `spaceScales` keeps the settings' space scales (SHX, TrueType) once read.
    int ToOutlines(IUxDbMarkText* markText, const DxfTextStyle& style, std::optional<double> (&spaceScales)[2],
                   std::vector<std::unique_ptr<ge::Curve2d>>& curves, ImportProblems& problems) const;
};

// S_FALSE is a success code and passes, which ToOutlines relies on when fonts are missing.
void Check(HRESULT result) {
    if (FAILED(result)) throw DxfRefusal{kMarkTextText, {}};
}

// The mark-text object's alignment type of a TEXT and the point it aligns at. Aligned and fit
// texts (3, 5) sit at their first point as bottom-left: the mark text cannot stretch a text
// between two points.
int AlignType(const DxfTextItem& text, double& x, double& y) {
    // Values outside the known range are read as 0, which keeps the result between 1 and 9.
    const int32_t horizontal = text.horizontal >= 0 && text.horizontal <= 5 ? text.horizontal : 0;
    int32_t vertical = text.vertical >= 0 && text.vertical <= 3 ? text.vertical : 0;
    // The second point counts as soon as either justification differs from 0; a plain left,
    // baseline text stands at its first point.
    const bool second = horizontal != 0 || vertical != 0;
    x = second ? text.secondX : text.firstX;
    y = second ? text.secondY : text.firstY;
    if (horizontal == 3 || horizontal == 5) {
        x = text.firstX;
        y = text.firstY;
        return 7;
    }
    // Horizontal 4 means the middle of the text in both directions, so the vertical value does not
    // matter.
    if (horizontal == 4) return 5;
    // Baseline is treated as bottom, as the nine types have no row for it.
    if (vertical == 0) vertical = 1;
    // Types count from left to right in three rows, top row first. Left and bottom (0, 1) give 0 −
    // 3 + 10 = 7, centre and middle (1, 2) give 5, right and top (2, 3) give 3.
    return horizontal - 3 * vertical + 10;
}

// Sets font, size, alignment, placement and spacing on the mark text, and only then asks for the
// contours, which depend on all of them. Any refused call leaves by exception before a curve is
// appended.
int DxfTextItem::ToOutlines(IUxDbMarkText* markText, const DxfTextStyle& style, std::optional<double> (&spaceScales)[2],
                            std::vector<std::unique_ptr<ge::Curve2d>>& curves, ImportProblems& problems) const {
    const ResolvedFont font = ResolveFont(style);
    LONG found = 0;
    Check(markText->SetFontStyle(com::Bstr::FromUtf8(font.file), com::Bstr::FromUtf8(font.bigFile),
                                 font.trueType ? 0 : 1, &found));
    // The second value is the character width: height 2.5 with factor 0.8 gives 2.
    Check(markText->SetFontSize(height, height * widthFactor));
    double x = firstX, y = firstY;
    if (multiLine) {
        Check(markText->SetAlignType(attachment, 0));
        Check(markText->SetRowSpace(lineSpacing));
    } else {
        // AlignType also writes `x` and `y`, so it must run before they are passed to
        // SetTextTransform. For an MTEXT they stay at the first point.
        Check(markText->SetAlignType(AlignType(*this, x, y), 1));
    }
    const double obliqueAngle = oblique.value_or(style.obliqueAngle);
    Check(markText->SetTextTransform(x, y, rotation * kTextRadiansPerDegree, obliqueAngle * kTextRadiansPerDegree));
    // A reference into the caller's array, so a scale read here is kept for later texts. Entry 0
    // is for shape fonts and entry 1 for TrueType; each is read when the first text of its kind
    // comes.
    std::optional<double>& spaceScale = spaceScales[font.trueType ? 1 : 0];
    if (!spaceScale)
        spaceScale =
            font.trueType ? SpaceScale("MTextTrueTypeSpaceScale", "0.25") : SpaceScale("MTextShxSpaceScale", "0.35");
    // With the fallback 0.35 and a height of 2.5 the space is 0.875.
    Check(markText->SetCharSpaceLength(*spaceScale * height));
    com::ComPtr<IDispatch> outline;
    const HRESULT converted = markText->ConvertToContour(com::Bstr::FromUtf8(text), outline.Put());
    Check(converted);
    // The lines it could draw came back; the fonts it could not find are told once per file.
    if (converted == S_FALSE) {
        // Fetched directly after the conversion, because COM keeps one error object per thread and
        // a later call could replace it.
        std::string missing = com::TakeErrorDescription();
        if (!missing.empty()) problems.missingFonts.AddOnce(std::move(missing));
    }
    const com::ComPtr<ISet> set = outline.As<ISet>();
    if (!set) return 0;
    LONG count = 0;
    set->get_Count(&count);
    // `curves` may already hold curves of earlier records, so success is measured by growth and
    // not by the list being filled.
    const size_t before = curves.size();
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> member;
        set->GetAt(i, member.Put());
        // A member that has no geometry curve is left out; the others still count.
        if (auto curve = CoreCurveToAcGe(member.As<IUxGeEntity2d>())) curves.push_back(std::move(curve));
    }
    return curves.size() > before ? 1 : 0;
}

}  // namespace

// Valid UTF-8 wins whatever code page the drawing names; plain ASCII goes this way too. Otherwise
// ANSI_1252 bytes are read as such, and any other code page is tried as code page 936. An
// ANSI_1252 text with an undefined byte is refused and not tried as 936. Escapes are replaced
// last, when the text is UTF-8 in every case.
std::string DxfImporter::DecodeText(const DxfPair& pair) const {
    const std::string_view bytes = pair.value;
    std::string text;
    std::optional<std::string> latin;
    if (win::IsValidUtf8(bytes))
        text = bytes;
    else if (SameKeyword(codePage, "ANSI_1252") && (latin = Cp1252ToUtf8(bytes)))
        text = std::move(*latin);
    else if (!SameKeyword(codePage, "ANSI_1252") && win::IsDecodableText(bytes))
        text = win::Cp936ToUtf8(bytes);
    else
        throw DxfRefusal{kTextBytesText, "(line " + std::to_string(pair.line + 1) + ")"};
    return ReplaceUnicodeEscapes(text);
}

// Gives a new object for each text and never null: failure throws. The first call asks the class
// once for a service that makes further objects; if there is none, each object is created through
// COM.
com::ComPtr<IUxDbMarkText> DxfImporter::NewMarkText() {
    if (!markTextMakerAsked_) {
        // Set before the attempt, so that a failed one is not repeated for each text.
        markTextMakerAsked_ = true;
        com::ComPtr<IUxDbMarkText> kept;
        // `kept` ends with this block; the service interface taken from it holds its own
        // reference.
        if (SUCCEEDED(com::CreateInstance(kMarkTextClass, &kept)) && kept)
            markTextMaker_ = kept.As<IUxMarkTextService>();
    }
    com::ComPtr<IUxDbMarkText> markText;
    if (markTextMaker_) {
        if (FAILED(markTextMaker_->MakeService(markText.Put()))) markText = nullptr;
    } else if (FAILED(com::CreateInstance(kMarkTextClass, &markText))) {
        markText = nullptr;
    }
    if (!markText) throw DxfRefusal{kMarkTextText, {}};
    return markText;
}

// The first style of that name wins. Only the stored name is trimmed here, so `name` must come
// without blanks around it. An unknown name gives a default style and no error.
DxfTextStyle DxfImporter::FindStyle(std::string_view name) const {
    for (const DxfTextStyle& style : styles) {
        if (SameKeyword(TrimBlanks(style.name), name)) return style;
    }
    return {};
}

// True means the record passed the filter, even if no outline came of it; ReadMText answers true
// only when curves were appended. `colour` is set only for an accepted record.
bool DxfImporter::ReadTextEntity(DxfRecord entity, int32_t filter, std::vector<std::unique_ptr<ge::Curve2d>>& curves,
                                 int32_t& colour) {
    DxfTextItem text;
    // Maps group codes to the members that take their numbers. A code not listed here has to be
    // handled in the switch below.
    const NumberFields fields = {{10, &text.firstX},
                                 {20, &text.firstY},
                                 {11, &text.secondX},
                                 {21, &text.secondY},
                                 {40, &text.height},
                                 {41, &text.widthFactor, kAnyNumber},
                                 {50, &text.rotation, kAnyNumber},
                                 {51, &text.oblique, kAnyNumber}};
    EntityStyle style = ReadEntityGroups(entity, fields, [&](const DxfPair& pair) {
        switch (pair.code) {
        case 1:
            text.text = DecodeText(pair);
            break;
        case 7:
            // The name is trimmed here because FindStyle does not trim it.
            text.styleName = TrimBlanks(pair.value);
            break;
        case 72:
            text.horizontal = DxfInteger(pair);
            break;
        case 73:
            text.vertical = DxfInteger(pair);
            break;
        default:
            break;
        }
    });
    // Filtered records leave before a mark-text object is made. Their text has already been
    // decoded by then, so bytes that cannot be read throw even for a record the filter would drop.
    if (!AcceptStyle(style, filter)) return false;
    colour = style.colour;
    if (text.styleName.empty()) text.styleName = "Standard";
    // The test for an empty text comes first, so no mark-text object is made for one. The
    // temporary object lives until the end of this statement and so outlasts the call that uses
    // it.
    const bool drawn = !text.text.empty() && text.ToOutlines(NewMarkText().Get(), FindStyle(text.styleName),
                                                             textSpaceScales_, curves, problems);
    // An empty text is no problem to report, and under rules other than Program a TEXT without
    // outlines is passed over silently.
    if (!drawn && rules == ReaderRules::Program && !text.text.empty()) problems.textsWithoutOutline.Add(text.text);
    return true;
}

bool DxfImporter::ReadMText(DxfRecord entity, int32_t filter, std::vector<std::unique_ptr<ge::Curve2d>>& curves,
                            int32_t& colour) {
    DxfTextItem text;
    text.multiLine = true;
    // Drops the preset name; an MTEXT without group 7 then falls to "Standard" further down.
    text.styleName.clear();
    // Long texts come as pieces in group 3 with the last piece in group 1. Kept apart, they join
    // in the right order wherever group 1 stands: "ab" and "cd" in group 3 and "ef" in group 1
    // give "abcdef".
    std::string chunks, last;
    double axisX = 0.0, axisY = 0.0;
    const NumberFields fields = {{10, &text.firstX},
                                 {20, &text.firstY},
                                 {40, &text.height},
                                 {11, &axisX, kAnyNumber},
                                 {21, &axisY, kAnyNumber},
                                 {44, &text.lineSpacing, kAnyNumber},
                                 {50, &text.rotation, kAnyNumber}};
    EntityStyle style = ReadEntityGroups(entity, fields, [&](const DxfPair& pair) {
        switch (pair.code) {
        case 1:
            last = DecodeText(pair);
            break;
        case 3:
            chunks += DecodeText(pair);
            break;
        case 7:
            text.styleName = TrimBlanks(pair.value);
            break;
        case 71:
            text.attachment = static_cast<int16_t>(DxfInteger(pair));
            break;
        default:
            break;
        }
    });
    // The direction vector is used only when group 50 is absent or 0, and a zero vector has no
    // direction to use. The vector (0, 1) has the angle π/2, which gives 90 degrees.
    if (text.rotation == 0.0 && (axisX != 0.0 || axisY != 0.0))
        text.rotation = ge::Vector2d(axisX, axisY).angle() * (1.0 / std::numbers::pi) * 180.0;
    if (!AcceptStyle(style, filter)) return false;
    colour = style.colour;
    if (text.styleName.empty()) text.styleName = "Standard";
    const DxfTextStyle textStyle = FindStyle(text.styleName);
    // Group 41 is not read for an MTEXT: there it is the width of the text frame and not a factor.
    text.widthFactor = textStyle.widthFactor;
    text.text = chunks + last;
    if (!text.text.empty() && text.ToOutlines(NewMarkText().Get(), textStyle, textSpaceScales_, curves, problems))
        return true;
    // Unlike for a TEXT, this is reported whatever the reader's rules are. The record then counts
    // as not read, although `colour` has been set.
    if (!text.text.empty()) problems.textsWithoutOutline.Add(text.text);
    return false;
}

}  // namespace kestrix
