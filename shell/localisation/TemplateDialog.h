#pragma once
// A dialog built from a dialog template of a module's catalogue. It keeps the template's number
// and gives each control its number, so that localisation by dialog and control number and
// lookups by control number work as they did with resource templates.
#include <QDialog>

#include "shell/localisation/ResourceCatalogue.h"

namespace shell {

// The largest size the window may take with its frame inside its screen's available area (its
// owner's screen and frame before it is shown); empty without a screen.
QSize LargestOnScreen(const QWidget& window);

class TemplateDialog : public QDialog {
public:
    TemplateDialog(const ResourceCatalogue& resources, int templateNumber, QWidget* parent = nullptr);

    // Builds the window and its controls from the template in the system's language (English
    // when the template has no such version), hidden, then runs OnInitDialog. Returns false,
    // and builds nothing, when the catalogue has no such template or the window exists already.
    bool Create();
    bool IsCreated() const { return created_; }

    int TemplateNumber() const { return templateNumber_; }
    QWidget* GetDlgItem(int controlNumber) const;
    // Centres the window on its parent, or on the screen without one, its frame kept on the screen.
    void CenterWindow();

protected:
    // Runs once the controls exist: where a dialog localises itself and connects its controls.
    virtual bool OnInitDialog() { return true; }
    // Whether the window widens, with its controls, to the texts OnInitDialog left in them: a
    // dialog of its own does; a form placed in another window keeps the size its host gave it.
    virtual bool GrowsToItsTexts() const { return isWindow(); }
    // A template placed inside another window (a docked panel, a page of a sheet) is a form of
    // that window, not a dialog of its own: Esc is the window's to act on, and never hides the form.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls(const DialogTemplate& dialog);
    void GrowToTexts();
    // Keeps the window's frame on its screen: a window larger than the screen's room is limited
    // to it and scrolls its controls, and a placed window is moved inside it.
    void FitToScreen();

    const ResourceCatalogue& resources_;
    int templateNumber_;
    bool created_ = false;
};

}  // namespace shell
