/*
 * Runs the two windows in which a text's characters, font, height and spacing are entered, and
 * applies the result of the editing window to a drawing entity. Characters travel as ANSI codes:
 * CharacterCodesOf and TextOfAnsiCodes turn an entity into the string of the edit field,
 * AnsiCodesOfText turns the string back, and ApplyTextEdit rebuilds the entity from the codes. The
 * creation window loads its fields from the library settings and writes them back on OK, while the
 * editing window loads them from the first character of its text. ApplyTextEdit measures the
 * entity before and after the change, so that the repaint covers both places.
 */
#include "commands/draw/text/TextDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/ShxExternObj.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/fonts/AnsiCode.h"
#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontError.h"
#include "platform/fonts/ShxFontName.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// Controls of both windows.
constexpr int kTrueTypeRadio = 308;
// ShowFontKind keeps this button and the TrueType one opposite, and CTextEditDlg::Choice reads the
// font kind from this one.
constexpr int kShxRadio = 310;
constexpr int kSmallFontList = 313;
constexpr int kBigFontList = 315;
constexpr int kTextEdit = 340;
constexpr int kHeightEdit = 344;
constexpr int kSpaceEdit = 348;
constexpr int kTrueTypeList = 352;

constexpr int kUndrawableText = 159;
constexpr char16_t kSpaceCharacter = 0x20;
// Last item of the big font list, standing for no big font. The creation window turns it into an
// empty subShxName but stores the item's text in the settings.
const QString kNoBigFont = QStringLiteral("NULL");
constexpr const char* kTextDefaultSection = "textdefault";

// Null both when the template has no such control and when the control is of another class, so
// callers test the result before using it.
template <class Widget>
Widget* Control(const shell::TemplateDialog* dialog, int number) {
    return qobject_cast<Widget*>(dialog->GetDlgItem(number));
}

// Translates the dialog as a whole first, then the listed controls. Without a resource manager the
// texts of the template stay. The member functions of the same name hide this one inside the
// dialog classes, which is why they call it as kestrix::Localize.
void Localize(QWidget* dialog, int dialogNumber, std::initializer_list<int> controls) {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(dialog, dialogNumber);
    for (int control : controls) g_ResourceManager->LocalizeControl(dialog, dialogNumber, control);
}

// The SHX lists of both windows: the small fonts with the first selected, the big fonts followed
// by "NULL", which is selected.
void FillShxLists(QComboBox* small, QComboBox* big, IUxExternObj* service) {
    const ShxFontTitleLists titles = ListShxFontTitles(service);
    if (small) {
        small->clear();
        for (const QString& title : titles.small) small->addItem(title);
        if (small->count() > 0) small->setCurrentIndex(0);
    }
    if (big) {
        big->clear();
        for (const QString& title : titles.big) big->addItem(title);
        big->addItem(kNoBigFont);
        big->setCurrentIndex(big->count() - 1);
    }
}

// The three lists and the radio buttons as TrueType (on) or SHX (off) leaves them.
void ShowFontKind(const shell::TemplateDialog* dialog, bool trueType) {
    // setChecked does not emit clicked, the signal ConnectButton listens to, so setting the
    // buttons here cannot call back into the slots that led here.
    if (auto* radio = Control<QRadioButton>(dialog, kTrueTypeRadio)) radio->setChecked(trueType);
    if (auto* radio = Control<QRadioButton>(dialog, kShxRadio)) radio->setChecked(!trueType);
    for (int list : {kSmallFontList, kBigFontList})
        if (QWidget* widget = dialog->GetDlgItem(list)) widget->setEnabled(!trueType);
    if (QWidget* widget = dialog->GetDlgItem(kTrueTypeList)) widget->setEnabled(trueType);
}

// A missing control reads as an empty string here and in ListText, and SetEditText ignores it.
QString EditText(const shell::TemplateDialog* dialog, int number) {
    const auto* edit = Control<QLineEdit>(dialog, number);
    return edit ? edit->text() : QString();
}

void SetEditText(const shell::TemplateDialog* dialog, int number, const QString& text) {
    if (auto* edit = Control<QLineEdit>(dialog, number)) edit->setText(text);
}

QString ListText(const shell::TemplateDialog* dialog, int number) {
    const auto* list = Control<QComboBox>(dialog, number);
    return list ? list->currentText() : QString();
}

// Selects the first item equal to the text without regard to case; false when there is none.
bool SelectEqual(QComboBox* list, const QString& text) {
    if (!list) return false;
    // MatchFixedString compares the whole item, unlike the prefix search in
    // CCreateTextDlg::ReadSettings: "Arial" does not select "Arial Black" here.
    const int index = list->findText(text, Qt::MatchFixedString);
    if (index >= 0) list->setCurrentIndex(index);
    return index >= 0;
}

// Where the font asked for is not installed: a plain sans face that Linux systems carry, rather
// than whatever sorts first (a mathematics face, often); the first item when none is there.
void SelectPlainSansFont(QComboBox* list) {
    if (!list) return;
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Noto Sans"})
        if (SelectEqual(list, QString::fromLatin1(family))) return;
    list->setCurrentIndex(0);
}

// Looks for QAbstractButton, so that one helper serves push buttons and radio buttons. The context
// object bounds the connection: Qt drops it when the context is destroyed, and with it the
// captured this of the slots.
void ConnectButton(const shell::TemplateDialog* dialog, int number, QObject* context, std::function<void()> slot) {
    if (auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(number)))
        QObject::connect(button, &QAbstractButton::clicked, context, [slot = std::move(slot)] { slot(); });
}

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// ---- Character codes ------------------------------------------------------------------------------

namespace {

// One property of every character of the text, in order.
template <class Value>
std::vector<Value> ItemValues(IUxDbText* text, HRESULT (IUxCharItem::*getter)(Value*)) {
    LONG count = 0;
    Call(text, &IUxDbText::GetItemCount, &count);
    std::vector<Value> values;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxCharItem> item;
        Call(text, &IUxDbText::GetAt, i, item.Put());
        // Starts at zero, so a getter that writes nothing yields 0. A value is appended for every
        // index, which keeps value i matched to character i for callers that pair codes with curve
        // parameters.
        Value value{};
        Call(item, getter, &value);
        values.push_back(value);
    }
    return values;
}

}  // namespace

UXDBTYPE EntityTypeOf(IUxDbEntity* entity) {
    // The result when get_type leaves the variable untouched.
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    return type;
}

com::ComPtr<IUxGeCurve2d> BaseCurveOf(IUxDbEntity* text) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(text, &IUxDbEntity::get_Geometry, geometry.Put());
    // A text placed at a point has no base curve. The null result tells RebuildCharacters to give
    // all characters the parameter 0 instead of spreading them along a curve.
    if (!geometry || KindOf(geometry.Get()) == UxPointEnt2dType) return nullptr;
    return geometry.As<IUxGeCurve2d>();
}

std::vector<com::ComPtr<IUxGeEntity2d>> OutlineCurvesOf(IUxDbText* text) {
    com::ComPtr<ISet> set;
    Call(text, &IUxDbText::Convert2Curves, set.Put());
    std::vector<com::ComPtr<IUxGeEntity2d>> curves;
    LONG count = 0;
    if (set) Call(set, &ISet::get_Count, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> element;
        Call(set, &ISet::GetAt, i, element.Put());
        // Elements that are not 2D geometry are skipped, so the result can be shorter than the
        // set's count.
        if (auto curve = element ? element.As<IUxGeEntity2d>() : nullptr) curves.push_back(std::move(curve));
    }
    return curves;
}

std::vector<LONG> CharacterCodesOf(IUxDbText* text) { return ItemValues(text, &IUxCharItem::get_CharItem); }
std::vector<double> CurveParamsOf(IUxDbText* text) { return ItemValues(text, &IUxCharItem::get_ParamOnCurve); }

std::optional<std::vector<LONG>> AnsiCodesOfText(const QString& text) {
    std::vector<LONG> codes;
    // Goes by code points, not by UTF-16 units: a character stored as a surrogate pair is looked
    // up once, as a whole.
    for (const char32_t character : text.toUcs4()) {
        const auto code = fonts::AnsiCodeFromUnicode(character);
        // One character without a code, or with code 0, rejects the whole text. ApplyTextEdit then
        // reports it and leaves the entity as it was, rather than dropping the character silently.
        if (!code || *code == 0) return std::nullopt;
        codes.push_back(static_cast<LONG>(*code));
    }
    return codes;
}

QString TextOfAnsiCodes(const std::vector<LONG>& codes) {
    std::u32string characters;
    for (LONG code : codes) {
        const auto character = code >= 0 ? fonts::UnicodeFromAnsiCode(static_cast<uint32_t>(code)) : std::nullopt;
        // A negative or unknown code becomes the replacement character, so the string keeps one
        // character per code and the positions still agree with the entity.
        characters.push_back(character ? *character : U'\uFFFD');
    }
    return QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
}

com::ComPtr<IUxExternObj> ShxServiceOf(IZvApplication* app) {
    com::ComPtr<ISystemEnvironment> environment;
    Call(app, &IZvApplication::GetSystemEnvironment, environment.Put());
    com::ComPtr<IUxExternObj> service;
    if (environment) Call(environment, &ISystemEnvironment::get_ExternShxCalObj, service.Put());
    return service;
}

bool CanDrawWithShx(IUxExternObj* service, IUxShxTextStyle* style, const std::vector<LONG>& codes) {
    for (LONG code : codes) {
        // Spaces are passed over before the service is looked at, so a text of spaces alone, or an
        // empty one, is drawable even without a service.
        if (code == kSpaceCharacter) continue;
        if (!service) return false;
        com::ComPtr<ISet> set;
        // Anything but S_OK counts as undrawable, other success codes included, and so does S_OK
        // without a set.
        if (service->CalShxOutline(code, style, set.Put()) != S_OK || !set) return false;
    }
    return true;
}

void ReportUndrawableCharacter(QWidget* parent) {
    MessageBox(parent, LibraryText(kUndrawableText), LibraryText(kCaptionText), MB_OK | MB_ICONINFORMATION);
}

// ---- Repainting -----------------------------------------------------------------------------------

com::ComPtr<IUxGeBound2d> UnitedBound(IUxGeBound2d* first, IUxGeBound2d* second) {
    // With one bound missing the result is a copy of the other; with both missing it is null,
    // which RepaintArea ignores. The union is made in a new object, so neither argument is
    // changed.
    IUxGeBound2d* base = first ? first : second;
    if (!base) return nullptr;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(base, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    auto united = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(united, &IUxGeBound2d::set, xMin, xMax, yMin, yMax);
    if (first && second) Call(united, &IUxGeBound2d::UnionBound, second);
    return united;
}

void RepaintArea(IZvApplication* app, IUxGeBound2d* area) {
    if (!area) return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(area, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(ViewOf(app), &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
}

void RefreshChangedArea(IZvApplication* app, IUxGeBound2d* area) {
    // With array output active the whole view is redrawn and the area is not used, so even a null
    // area leads to a refresh. Otherwise only the area is repainted, and a null one repaints
    // nothing.
    if (IsArrayOutputActive(app))
        Call(ViewOf(app), &IUxView::Refresh);
    else
        RepaintArea(app, area);
}

// ---- Font lists -----------------------------------------------------------------------------------

void FillTrueTypeFontList(QComboBox* list) {
    if (!list) return;
    list->clear();
    std::vector<std::string> families;
    try {
        families = fonts::FontCatalog::System()->FamilyNames();
    } catch (const fonts::FontError&) {
        // Without fontconfig there is no font to offer; the list stays empty.
    }
    QStringList names;
    for (const std::string& family : families) {
        const QString name = QString::fromStdString(family);
        // Families that differ only in case are offered once, in the spelling that came first.
        // SelectEqual also ignores case, so a second spelling could never be selected by it.
        if (!names.contains(name, Qt::CaseInsensitive)) names.push_back(name);
    }
    names.sort(Qt::CaseInsensitive);
    list->addItems(names);
}

// Walks the font folders in the order ShxFontFolders gives them, asks the service for the kind of
// each .shx file and sorts the titles into two lists. Without a service the kinds cannot be told,
// and both lists stay empty.
ShxFontTitleLists ListShxFontTitles(IUxExternObj* service) {
    ShxFontTitleLists lists;
    if (!service) return lists;
    QStringList seen;
    for (const std::filesystem::path& folder : ShxFontFolders()) {
        std::error_code error;
        // The error_code form makes a folder that cannot be opened an empty range instead of an
        // exception, so the remaining folders are still listed.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            // The extension is compared with case, so only files ending in lower-case ".shx" are
            // taken.
            if (!entry.is_regular_file(error) || entry.path().extension() != ".shx") continue;
            const QString title = QString::fromStdString(entry.path().stem().string());
            if (!fonts::IsBareShxFontName(title.toStdU16String())) continue;
            // The service draws a title with the first folder's file: later folders' copies are hidden.
            if (seen.contains(title)) continue;
            // Recorded before the kind is asked for: a first copy whose kind cannot be read still
            // hides the copies in later folders, as the service would go to that first file for
            // the title.
            seen.push_back(title);
            LONG fileKind = -1;
            const com::Bstr path = com::Bstr::FromUtf8(entry.path().string());
            if (FAILED(service->GetShxFileType(path.Get(), &fileKind))) continue;
            // Kind 0 goes to the small fonts and kind 1 to the big ones. A file of another kind,
            // or one for which the initial -1 stays, appears in neither list.
            if (fileKind == 0) lists.small.push_back(title);
            if (fileKind == 1) lists.big.push_back(title);
        }
    }
    auto byTitle = [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Titles equal but for case are ordered by an exact comparison, so their order does not
        // depend on the order in which the folder was read.
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(lists.small.begin(), lists.small.end(), byTitle);
    std::sort(lists.big.begin(), lists.big.end(), byTitle);
    return lists;
}

// ---- "Edit text" (template 181) -------------------------------------------------------------------

CCreateTextDlg::CCreateTextDlg(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kCreateTextDialog, parent), app_(app) {}

// Creates the window unless it already exists, then runs it modally. True means OK, and the public
// fields then hold the entries; any other way of closing gives false.
bool CCreateTextDlg::Ask() {
    if (!IsCreated() && !Create()) return false;
    return ui::RunModal(*this) == IDOK;
}

// The order matters: the lists must be filled before ReadSettings can select in them, and
// ReadSettings ends by setting the font kind, which replaces the TrueType default set here.
bool CCreateTextDlg::OnInitDialog() {
    Localize();
    trueType = true;
    ShowFontKind(this, true);
    mainShxName.clear();
    subShxName.clear();
    FillShxLists();
    FillTrueTypeFontList(Control<QComboBox>(this, kTrueTypeList));
    ReadSettings();

    ConnectButton(this, kTrueTypeRadio, this, [this] { ShowTrueType(true); });
    ConnectButton(this, kShxRadio, this, [this] { ShowTrueType(false); });
    // activated is emitted for a choice by the user, not for setCurrentIndex. That is why
    // FillShxLists and ReadSettings store the names themselves when they select an item.
    if (auto* small = Control<QComboBox>(this, kSmallFontList))
        connect(small, &QComboBox::activated, this, [this, small](int index) { mainShxName = small->itemText(index); });
    if (auto* big = Control<QComboBox>(this, kBigFontList))
        connect(big, &QComboBox::activated, this,
                [this, big](int index) { subShxName = index == big->count() - 1 ? QString() : big->itemText(index); });
    ConnectButton(this, kOkButton, this, [this] { OnOk(); });
    ConnectButton(this, kCancelButton, this, [this] { done(IDCANCEL); });
    return true;
}

void CCreateTextDlg::Localize() {
    kestrix::Localize(this, kCreateTextDialog,
                      {342, 346, 350, 304, 334, 300, kShxRadio, kTrueTypeRadio, kOkButton, kCancelButton});
}

// The temporary pointer returned by ShxServiceOf lives until the end of the call, so the raw
// pointer taken from it stays valid while the lists are filled. The first small font becomes
// mainShxName, to match the item that is selected.
void CCreateTextDlg::FillShxLists() {
    auto* small = Control<QComboBox>(this, kSmallFontList);
    kestrix::FillShxLists(small, Control<QComboBox>(this, kBigFontList),
                          app_ ? ShxServiceOf(app_.Get()).Get() : nullptr);
    if (small && small->count() > 0) mainShxName = small->itemText(0);
}

// Puts the stored values into the controls, each with a fallback for a key that is not there.
// Besides the controls it sets mainShxName, subShxName and trueType; the height, spacing, text and
// TrueType name reach their fields only in OnOk.
void CCreateTextDlg::ReadSettings() {
    const auto& settings = LibrarySettings();
    const auto read = [&](const char* key, const char* fallback) {
        return QString::fromStdString(settings.ReadProfileString(kTextDefaultSection, key, fallback));
    };
    if (auto* list = Control<QComboBox>(this, kTrueTypeList)) {
        // A prefix match, so a stored "Arial" also accepts a longer family name that begins with
        // it. Only when nothing matches does the plain sans choice apply.
        const int index = list->findText(read("FontName", "Arial"), Qt::MatchStartsWith);
        if (index >= 0) {
            list->setCurrentIndex(index);
        } else {
            SelectPlainSansFont(list);
        }
    }
    SetEditText(this, kHeightEdit, read("FontHeight", "10.0"));
    SetEditText(this, kSpaceEdit, read("FontSpace", "3.0"));
    SetEditText(this, kTextEdit, read("text", "Text"));

    const QString main = read("mainShxName", "error");
    if (auto* small = Control<QComboBox>(this, kSmallFontList)) {
        // The title must match exactly, case included. Otherwise the first small font chosen by
        // FillShxLists stays, both in the list and in mainShxName.
        const int index = small->findText(main, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            small->setCurrentIndex(index);
            mainShxName = main;
        }
    }
    const QString sub = read("subShxName", "NULL").toUpper();
    if (auto* big = Control<QComboBox>(this, kBigFontList)) {
        // Stops short of the last item, so "NULL" is never taken for a font: with a count of 3
        // only items 0 and 1 are compared. When none matches, "NULL" stays selected and subShxName
        // stays empty.
        for (int index = 0; index + 1 < big->count(); ++index) {
            if (big->itemText(index).toUpper() != sub) continue;
            big->setCurrentIndex(index);
            // The title as the file spells it: an upper-cased name names no file on Linux.
            subShxName = big->itemText(index);
            break;
        }
    }
    // Comes last because it sets the radio buttons and enables the lists for the stored kind; any
    // number other than 0 means TrueType.
    ShowTrueType(shell::ParseInt(Utf8(read("IsTrueType", "1"))) != 0);
}

void CCreateTextDlg::ShowTrueType(bool on) {
    trueType = on;
    ShowFontKind(this, on);
}

// Fills the public fields and stores the same entries for the next opening. Height and spacing are
// stored as typed, not as parsed, so ReadSettings shows them again unchanged. Cancel does not pass
// through here and so stores nothing.
void CCreateTextDlg::OnOk() {
    const auto& settings = LibrarySettings();
    const QString height = EditText(this, kHeightEdit);
    const QString space = EditText(this, kSpaceEdit);
    fontHeight = shell::ParseDouble(Utf8(height));
    settings.WriteProfileString(kTextDefaultSection, "FontHeight", Utf8(height));
    fontSpace = shell::ParseDouble(Utf8(space));
    settings.WriteProfileString(kTextDefaultSection, "FontSpace", Utf8(space));
    text = EditText(this, kTextEdit);
    settings.WriteProfileString(kTextDefaultSection, "text", Utf8(text));
    trueTypeFontName = ListText(this, kTrueTypeList);
    settings.WriteProfileString(kTextDefaultSection, "FontName", Utf8(trueTypeFontName));
    settings.WriteProfileString(kTextDefaultSection, "IsTrueType", trueType ? "1" : "0");
    settings.WriteProfileString(kTextDefaultSection, "mainShxName", Utf8(ListText(this, kSmallFontList)));
    // Stores the item's text, which is "NULL" when no big font is chosen, not the empty
    // subShxName. ReadSettings finds no font of that name and leaves the "NULL" item selected.
    settings.WriteProfileString(kTextDefaultSection, "subShxName", Utf8(ListText(this, kBigFontList)));
    // Ends the modal run with the value Ask compares against, so it must follow the filling of the
    // fields.
    done(IDOK);
}

// ---- "Text Edit" (template 201) -------------------------------------------------------------------

CTextEditDlg::CTextEditDlg(IZvApplication* app, IUxDbText* text, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTextEditDialog, parent), app_(app), text_(text) {}

// Empty when the window could not be created or was not closed with OK. The controls are read
// after the modal run, so OK itself needs to do no more than close the window.
std::optional<TextEditChoice> CTextEditDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return Choice();
}

bool CTextEditDlg::OnInitDialog() {
    Localize();
    FillTrueTypeFontList(Control<QComboBox>(this, kTrueTypeList));
    kestrix::FillShxLists(Control<QComboBox>(this, kSmallFontList), Control<QComboBox>(this, kBigFontList),
                          app_ ? ShxServiceOf(app_.Get()).Get() : nullptr);
    // Starts as TrueType, which stands if the text has no characters or its first one has no
    // style; ShowText switches to SHX when that style asks for it.
    ShowShx(false);
    ShowText();
    ConnectButton(this, kTrueTypeRadio, this, [this] { ShowShx(false); });
    ConnectButton(this, kShxRadio, this, [this] { ShowShx(true); });
    ConnectButton(this, kOkButton, this, [this] { done(IDOK); });
    ConnectButton(this, kCancelButton, this, [this] { done(IDCANCEL); });
    return true;
}

void CTextEditDlg::Localize() {
    kestrix::Localize(this, kTextEditDialog, {346, 342, 350, 300, 334, kOkButton, kCancelButton});
    // The radio buttons share their texts with the creation window.
    if (g_ResourceManager)
        for (int control : {kShxRadio, kTrueTypeRadio})
            g_ResourceManager->LocalizeControl(this, kCreateTextDialog, control);
}

// Shows all characters but the style of the first one only. On OK that one style is applied to the
// whole text, so a text of mixed styles becomes uniform.
void CTextEditDlg::ShowText() {
    if (!text_) return;
    const std::vector<LONG> codes = CharacterCodesOf(text_.Get());
    if (codes.empty()) return;
    SetEditText(this, kTextEdit, TextOfAnsiCodes(codes));
    com::ComPtr<IUxCharItem> first;
    Call(text_, &IUxDbText::GetAt, 0, first.Put());
    com::ComPtr<IUxTextStyle> firstStyle;
    Call(first, &IUxCharItem::get_TextStyle, firstStyle.Put());
    if (firstStyle) ShowStyle(firstStyle.Get());
}

void CTextEditDlg::ShowStyle(IUxTextStyle* style) {
    double height = 0, space = 0;
    Call(style, &IUxTextStyle::get_FontHeight, &height);
    Call(style, &IUxTextStyle::get_FontSpace, &space);
    // Two decimals: a height of 10 appears as "10.00". Choice parses this field back, so the shown
    // digits are what OK applies.
    SetEditText(this, kHeightEdit, QString::fromStdString(shell::FormatFixed(height, 2)));
    SetEditText(this, kSpaceEdit, QString::fromStdString(shell::FormatFixed(space, 2)));
    auto* trueTypeList = Control<QComboBox>(this, kTrueTypeList);
    // Wraps the raw pointer so that As can ask which kind of style it is. A style of neither kind
    // changes height and spacing but leaves the lists and the radio buttons alone.
    const com::ComPtr<IUxTextStyle> held(style);
    if (const auto trueType = held.As<IUxTrueTypeTextStyle>()) {
        com::Bstr name;
        Call(trueType, &IUxTrueTypeTextStyle::get_FontName, name.Out());
        if (!SelectEqual(trueTypeList, QString::fromStdString(name.Utf8()))) SelectPlainSansFont(trueTypeList);
        ShowShx(false);
    } else if (const auto shx = held.As<IUxShxTextStyle>()) {
        com::Bstr main, sub;
        Call(shx, &IUxShxTextStyle::GetMainFontName, main.Out());
        Call(shx, &IUxShxTextStyle::GetSubFontName, sub.Out());
        // A font that is not in the list leaves the selection made by FillShxLists: the first
        // small font, or "NULL" for the big one.
        SelectEqual(Control<QComboBox>(this, kSmallFontList), QString::fromStdString(main.Utf8()));
        SelectEqual(Control<QComboBox>(this, kBigFontList), QString::fromStdString(sub.Utf8()));
        // The TrueType list is disabled for an SHX text but still gets a sensible selection, ready
        // for a switch to TrueType.
        if (!SelectEqual(trueTypeList, QStringLiteral("Arial"))) SelectPlainSansFont(trueTypeList);
        ShowShx(true);
    }
}

void CTextEditDlg::ShowShx(bool on) { ShowFontKind(this, !on); }

TextEditChoice CTextEditDlg::Choice() const {
    TextEditChoice choice;
    choice.text = EditText(this, kTextEdit);
    choice.fontHeight = shell::ParseDouble(Utf8(EditText(this, kHeightEdit)));
    choice.fontSpace = shell::ParseDouble(Utf8(EditText(this, kSpaceEdit)));
    const auto* shx = Control<QRadioButton>(this, kShxRadio);
    // The radio button alone decides the kind. The names of both kinds are filled in regardless,
    // and StyleOfChoice picks the ones it needs.
    choice.shx = shx && shx->isChecked();
    choice.mainShxName = ListText(this, kSmallFontList);
    choice.subShxName = ListText(this, kBigFontList);
    choice.trueTypeFontName = ListText(this, kTrueTypeList);
    return choice;
}

// ---- Applying an edit -----------------------------------------------------------------------------

std::vector<double> SpreadCurveParams(const std::vector<double>& old, size_t n, double total) {
    const size_t m = old.size();
    // Fewer or equally many characters keep the first n places; total is not used.
    if (m >= n) return {old.begin(), old.begin() + static_cast<std::ptrdiff_t>(n)};
    std::vector<double> params = old;
    // With no old places the spread starts from 0: for n = 3 and total = 8 the step is 2 and the
    // places are 2, 4 and 6.
    const double last = m > 0 ? old.back() : 0.0;
    const double step = (total - last) / static_cast<double>(n - m + 1);
    for (size_t i = m; i < n; ++i) params.push_back(last + static_cast<double>(i - m + 1) * step);
    return params;
}

namespace {

// The style of the choice for every character, or null when the SHX fonts cannot draw a code.
com::ComPtr<IUxTextStyle> StyleOfChoice(IZvApplication* app, const TextEditChoice& choice,
                                        const std::vector<LONG>& codes) {
    com::ComPtr<IUxTextStyle> style;
    // SHX needs at least one font name; with both empty the TrueType branch is taken even though
    // SHX was chosen.
    if (choice.shx && (!choice.mainShxName.isEmpty() || !choice.subShxName.isEmpty())) {
        const auto shx = CreateCoreObject<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        Call(shx, &IUxShxTextStyle::SetShxFontName, com::Bstr(choice.mainShxName.toStdU16String()).Get(),
             com::Bstr(choice.subShxName.toStdU16String()).Get());
        // Tested before anything in the entity is touched. A null style makes ApplyTextEdit report
        // the text and stop.
        if (!CanDrawWithShx(ShxServiceOf(app).Get(), shx.Get(), codes)) return nullptr;
        style = QueryCore<IUxTextStyle>(shx);
    } else {
        const auto trueType = CreateCoreObject<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
        Call(trueType, &IUxTrueTypeTextStyle::put_FontName, com::Bstr(choice.trueTypeFontName.toStdU16String()).Get());
        style = QueryCore<IUxTextStyle>(trueType);
    }
    Call(style, &IUxTextStyle::put_FontHeight, choice.fontHeight);
    Call(style, &IUxTextStyle::put_FontSpace, choice.fontSpace);
    return style;
}

// Replaces all characters of the text by the codes. Without a base curve every parameter is 0;
// either way params has one entry per code, which the loop below relies on.
void RebuildCharacters(IUxDbEntity* entity, IUxDbText* text, const std::vector<LONG>& codes, IUxTextStyle* style) {
    std::vector<double> params(codes.size(), 0.0);
    if (const auto curve = BaseCurveOf(entity)) {
        double total = 0;
        Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
        // The old parameters must be read before RemoveAll, which takes away the characters that
        // carry them.
        params = SpreadCurveParams(CurveParamsOf(text), codes.size(), total);
    }
    Call(text, &IUxDbText::RemoveAll);
    for (size_t i = 0; i < codes.size(); ++i) {
        com::ComPtr<IClone> copy;
        // Each character gets its own clone, so a later change to one character's style does not
        // reach the others.
        Call(As<IClone>(style), &IClone::Clone, copy.Put());
        const auto item = CreateCoreObject<IUxCharItem>(CLSID_UxCharItem);
        Call(item, &IUxCharItem::put_CharItem, codes[i]);
        Call(item, &IUxCharItem::put_ParamOnCurve, params[i]);
        Call(item, &IUxCharItem::put_TextStyle, QueryCore<IUxTextStyle>(copy).Get());
        Call(text, &IUxDbText::Add, item.Get());
    }
}

}  // namespace

// Takes one of three ways: an empty text deletes the entity, an undrawable one is reported and
// changes nothing, and any other replaces the characters. Only the deletion goes through an undo
// call here.
void ApplyTextEdit(IZvApplication* app, IUxDbEntity* entity, const TextEditChoice& choice) {
    com::ComPtr<IUxGeBound2d> before;
    // Taken before any change, since afterwards the old extent can no longer be asked for and its
    // area would keep the old picture.
    Call(entity, &IUxDbEntity::GetExtension, before.Put());
    if (choice.text.isEmpty()) {
        DeleteObjectWithUndo(app, entity);
        // Keeps the deleted entity from staying in the selection.
        Call(SelectionOf(app), &ISelection::Clear);
        RefreshChangedArea(app, before.Get());
        return;
    }
    const auto codes = AnsiCodesOfText(choice.text);
    // Null covers both failures, a character without an ANSI code and one the SHX fonts cannot
    // draw, so a single message serves for both.
    const auto style = codes ? StyleOfChoice(app, choice, *codes) : nullptr;
    if (!style) {
        ReportUndrawableCharacter(ViewWidgetOf(app));
        return;
    }
    const auto text = QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(entity));
    RebuildCharacters(entity, text.Get(), *codes, style.Get());
    Call(text, &IUxDbText::Refresh);
    com::ComPtr<IUxGeBound2d> after;
    Call(entity, &IUxDbEntity::GetExtension, after.Put());
    // A shorter text covers less than the old one did, so the new extent alone would leave remains
    // of the old characters on screen.
    RefreshChangedArea(app, UnitedBound(after.Get(), before.Get()).Get());
}

void OpenTextEditDialog(IZvApplication* app, IUxDbEntity* entity) {
    // The lock is tested before the window opens, so the user is not asked for an edit that could
    // not be applied. Cancelling leaves the entity unchanged.
    if (!app || !entity || IsOnLockedLayer(entity)) return;
    const auto text = QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(entity));
    CTextEditDlg dialog(app, text.Get(), ViewWidgetOf(app));
    if (const auto choice = dialog.Ask()) ApplyTextEdit(app, entity, *choice);
}

}  // namespace kestrix
