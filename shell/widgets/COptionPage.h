#pragma once
// A settings page: a dialog built from its template that fills its controls from the data it
// edits (LoadPage) and reads them back (SavePage). Pages are shown in a CPageTabCtrl.
#include "shell/localisation/TemplateDialog.h"

namespace shell {

class COptionPage : public TemplateDialog {
public:
    COptionPage(const ResourceCatalogue& resources, int templateNumber, QWidget* parent = nullptr);

    // Fills the page's controls; nothing here.
    virtual void LoadPage() {}
    // Reads the controls back into the data; 1 when the page's values were taken, 1 here.
    virtual int SavePage() { return 1; }

protected:
    // A page is placed in its host before it is made, and its host grows to its largest page.
    bool GrowsToItsTexts() const override { return true; }
};

}  // namespace shell
