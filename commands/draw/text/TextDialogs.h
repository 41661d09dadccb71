#pragma once
// The text tools' windows and what they share: the "Edit text" window of the text creation tool
// (template 181), the "Text Edit" window that changes a text of the drawing (template 201), the
// lists of TrueType and SHX fonts they offer, and the step from typed text to the character codes
// that text items hold.
//
// Character codes are those of the code page (CP936): a byte below 0x80, or lead byte × 256 +
// trail byte. A typed character the code page cannot carry is refused like a character the chosen
// SHX fonts cannot draw: text 159, and nothing changes.
//
// The windows only gather what the operator chose (and the creation window keeps it in the
// settings); the callers do the work afterwards, under their own guard.
#include <QString>

#include <optional>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/TextEntityInterface.h"
#include "shell/localisation/TemplateDialog.h"

class QComboBox;

namespace kestrix {

inline constexpr int kCreateTextDialog = 181;
inline constexpr int kTextEditDialog = 201;

// ---- Character codes ------------------------------------------------------------------------------

// The codes of the text's characters in order; none when a character has no code in the code page.
std::optional<std::vector<LONG>> AnsiCodesOfText(const QString& text);
// The text of the codes; a code that is no character of the code page shows as U+FFFD.
QString TextOfAnsiCodes(const std::vector<LONG>& codes);

// The codes and the curve parameters of a text's characters, in order.
std::vector<LONG> CharacterCodesOf(IUxDbText* text);
std::vector<double> CurveParamsOf(IUxDbText* text);

// The entity's kind (UxDbTextType for a text).
UXDBTYPE EntityTypeOf(IUxDbEntity* entity);
// The text's base curve; null for a text at a point.
com::ComPtr<IUxGeCurve2d> BaseCurveOf(IUxDbEntity* text);
// The curves of the text's outline, placed as drawn (IUxDbText::Convert2Curves).
std::vector<com::ComPtr<IUxGeEntity2d>> OutlineCurvesOf(IUxDbText* text);

// The SHX outline service that the application's environment holds, or null.
com::ComPtr<IUxExternObj> ShxServiceOf(IZvApplication* app);
// Whether the style's fonts draw every code (a space always passes); never without a service.
bool CanDrawWithShx(IUxExternObj* service, IUxShxTextStyle* style, const std::vector<LONG>& codes);
// Text 159 with caption 111 and the information icon.
void ReportUndrawableCharacter(QWidget* parent);

// ---- Repainting -----------------------------------------------------------------------------------

// A new bound holding both (either may be null); null when both are.
com::ComPtr<IUxGeBound2d> UnitedBound(IUxGeBound2d* first, IUxGeBound2d* second);
// Repaints the area; nothing for null.
void RepaintArea(IZvApplication* app, IUxGeBound2d* area);
// Repaints the area (nothing for null), or the whole view while the array output is active.
void RefreshChangedArea(IZvApplication* app, IUxGeBound2d* area);

// ---- Font lists -----------------------------------------------------------------------------------

// Empties the list and adds every installed TrueType family name once (without regard to case),
// sorted.
void FillTrueTypeFontList(QComboBox* list);

// The titles of the SHX fonts in the font folder by their kind (GetShxFileType): 0 small fonts, 1
// big fonts, each list sorted; none without a service. Titles the service would refuse are left
// out, and so are files of any other kind.
struct ShxFontTitleLists {
    std::vector<QString> small;
    std::vector<QString> big;
};
ShxFontTitleLists ListShxFontTitles(IUxExternObj* service);

// ---- "Edit text" (template 181) -------------------------------------------------------------------

class CCreateTextDlg : public shell::TemplateDialog {
public:
    explicit CCreateTextDlg(IZvApplication* app, QWidget* parent = nullptr);

    // Shows the window modally; true when it ended with OK.
    bool Ask();

    // Filled on OK.
    double fontHeight = 0.0;
    double fontSpace = 0.0;
    QString trueTypeFontName;
    QString text;
    // Set at the start and whenever the lists change; the big font is empty for "NULL".
    QString mainShxName;
    QString subShxName;
    bool trueType = true;

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void FillShxLists();
    void ReadSettings();
    void ShowTrueType(bool on);
    void OnOk();

    com::ComPtr<IZvApplication> app_;
};

// ---- "Text Edit" (template 201) -------------------------------------------------------------------

// What the operator chose in the "Text Edit" window.
struct TextEditChoice {
    QString text;
    double fontHeight = 0.0;
    double fontSpace = 0.0;
    bool shx = false;
    QString mainShxName;
    QString subShxName;  // "NULL" when the big-font list is left there
    QString trueTypeFontName;
};

class CTextEditDlg : public shell::TemplateDialog {
public:
    CTextEditDlg(IZvApplication* app, IUxDbText* text, QWidget* parent = nullptr);

    // Shows the window modally; the choice when it ended with OK.
    std::optional<TextEditChoice> Ask();

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void ShowText();
    void ShowStyle(IUxTextStyle* style);
    void ShowShx(bool on);
    TextEditChoice Choice() const;

    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxDbText> text_;
};

// The new curve parameters of n characters that replace characters with the old parameters: the
// first n old ones when there are enough, else all old ones followed by the new characters spread
// evenly between the last old one (the start, 0, when there is none) and the curve's end, `total`.
std::vector<double> SpreadCurveParams(const std::vector<double>& old, size_t n, double total);

// Applies the choice to the text as the "Text Edit" window's OK does: an empty text deletes the
// entity (undoably); otherwise its characters are rebuilt in one new style, keeping their places
// on a base curve, and the changed area is repainted. A character the code page or the SHX fonts
// cannot carry refuses the whole edit with text 159. The rebuilding is not recorded for undo.
void ApplyTextEdit(IZvApplication* app, IUxDbEntity* entity, const TextEditChoice& choice);

// Shows the "Text Edit" window for the text, owned by the view's window, and applies the choice.
// A text on a locked layer is never opened.
void OpenTextEditDialog(IZvApplication* app, IUxDbEntity* entity);

}  // namespace kestrix
