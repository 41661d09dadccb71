// Page "TextInfo" of a text: what it says and the font of its first character, with the font lists
// it offers. The page only informs: no edit made in it changes the text.
#include <set>

#include "commands/attrib/EditMap.h"
#include "commands/draw/text/TextDialogs.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"
#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontError.h"
#include "platform/win/TextCodec.h"

namespace kestrix {

namespace {

// Read at the first text page, not when the program starts: asking fontconfig may take long.
const std::vector<std::string>& InstalledFamilies() {
    static const std::vector<std::string> families = [] {
        try {
            return fonts::FontCatalog::System()->FamilyNames();
        } catch (const fonts::FontError&) {
            // Without fontconfig there is no font to offer.
            return std::vector<std::string>();
        }
    }();
    return families;
}

std::string FoldedCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> Utf8Titles(const std::vector<QString>& titles) {
    std::vector<std::string> texts;
    texts.reserve(titles.size());
    for (const QString& title : titles) texts.push_back(title.toStdString());
    return texts;
}

// The codes as the code page's bytes: a code with its low byte at 0x80 or above is a double-byte
// character, lead byte first.
std::string AnsiTextOf(const std::vector<LONG>& codes) {
    std::string bytes;
    for (LONG code : codes) {
        const auto low = static_cast<char>(code & 0xFF);
        if ((code & 0xFF) >= 0x80) bytes.push_back(static_cast<char>((code >> 8) & 0xFF));
        bytes.push_back(low);
    }
    return win::Cp936ToUtf8(bytes);
}

std::string NameText(IUxShxTextStyle* style, HRESULT (IUxShxTextStyle::*get)(BSTR*)) {
    com::Bstr name;
    Call(style, get, name.Out());
    return name.Utf8();
}

}  // namespace

void EditMap::ListTrueTypeFonts(std::vector<std::string>& list) {
    std::set<std::string> held;
    for (const std::string& name : list) held.insert(FoldedCase(name));
    for (const std::string& family : InstalledFamilies())
        if (held.insert(FoldedCase(family)).second) list.push_back(family);
}

void EditMap::ListShxFonts() {
    shxSmallFonts_.clear();
    shxBigFonts_.clear();
    if (!app_) throw com::ComError(E_POINTER, IID_IEditMap);
    const ShxFontTitleLists titles = ListShxFontTitles(ShxServiceOf(app_.Get()).Get());
    shxSmallFonts_ = Utf8Titles(titles.small);
    shxBigFonts_ = Utf8Titles(titles.big);
}

void EditMap::AddTextInfoPage(IUxDbEntity* entity) {
    AttribBarWriter rows = Rows(kTextInfoPage);
    rows.Page(captions_.Text(caption::kTextPage));
    rows.Title(captions_.Text(caption::kTextTitle));
    const auto text = QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(entity));
    const std::vector<LONG> codes = CharacterCodesOf(text.Get());
    if (codes.empty()) return;
    rows.String("TextContext", captions_.Text(caption::kTextContent), AnsiTextOf(codes));
    rows.Title(captions_.Text(caption::kFontTitle));

    com::ComPtr<IUxCharItem> first;
    Call(text, &IUxDbText::GetAt, 0, first.Put());
    com::ComPtr<IUxTextStyle> style;
    Call(first, &IUxCharItem::get_TextStyle, style.Put());
    const auto trueType = style ? style.As<IUxTrueTypeTextStyle>() : nullptr;
    const auto& fontTypes = captions_.FontTypeNames();
    rows.List("FontType", captions_.Text(caption::kFontType), fontTypes, fontTypes[trueType ? 0 : 1]);
    if (trueType) {
        com::Bstr name;
        Call(trueType, &IUxTrueTypeTextStyle::get_FontName, name.Out());
        ListTrueTypeFonts(trueTypeFonts_);
        rows.List("FontName", captions_.Text(caption::kFontName), trueTypeFonts_, name.Utf8());
    } else {
        // A style of neither kind ends the page here; the caller reports the error.
        const auto shx = style ? style.As<IUxShxTextStyle>() : nullptr;
        if (!shx) throw com::ComError(E_POINTER, IID_IUxShxTextStyle);
        const std::string mainName = NameText(shx.Get(), &IUxShxTextStyle::GetMainFontName);
        ListShxFonts();
        rows.List("SmallFontName", captions_.Text(caption::kSmallFont), shxSmallFonts_, mainName);
        rows.List("BigFontName", captions_.Text(caption::kBigFont), shxBigFonts_,
                  NameText(shx.Get(), &IUxShxTextStyle::GetSubFontName));
    }
    double height = 0, space = 0;
    Call(style, &IUxTextStyle::get_FontHeight, &height);
    Call(style, &IUxTextStyle::get_FontSpace, &space);
    rows.String("FontHeight", captions_.Text(caption::kFontHeight), DecimalText(height));
    rows.String("FontSpace", captions_.Text(caption::kFontSpace), DecimalText(space));
}

}  // namespace kestrix
