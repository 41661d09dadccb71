#pragma once
// "Machine Options" (141): a tree of option pages beside the page tab control that holds them:
// the general page, one page per coordinate system and, under "Work mode", the parameter page of
// every process type that has one. Save asks for the configuration password first and then lets
// every page store its values; the dialog stays open until Close.
#include <string>

#include "shell/localisation/TemplateDialog.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace shell {
class COptionPage;
class CPageTabCtrl;
}  // namespace shell

namespace technics {
class MachinePlanning;
}

namespace machine {

class Machine;

class CMachineOptionsDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 141;
    static constexpr int kTree = 8330;
    static constexpr int kPages = 329;
    static constexpr int kSave = 1007;
    static constexpr int kClose = 8217;
    // The tree data of an item without a page.
    static constexpr int kNoPage = -1;

    // The data-side application may be null: no process-type pages then, and no change level.
    CMachineOptionsDlg(Machine& machine, technics::MachinePlanning* dataApp, QWidget* parent = nullptr);

    // Runs the dialog through the modal door.
    void Run();
    // The security check, then SavePage of every page; the process types' change level 2 when
    // a page reported a change. True when the pages were saved.
    bool Save();

    shell::CPageTabCtrl* Pages() const { return pages_; }
    QTreeWidget* Tree() const { return tree_; }

protected:
    bool OnInitDialog() override;

private:
    // The page at the next index with its tree item under parent; a page beyond the tab
    // control's last is dropped, and so is its item.
    void AddPage(QTreeWidgetItem* parent, const std::string& name, shell::COptionPage* page, int templateId);
    void AddCoordSystemPages(QTreeWidgetItem* root);
    void AddWorkModePages();
    void ShowItemPage(QTreeWidgetItem* item);
    void FitPages();

    Machine& machine_;
    technics::MachinePlanning* dataApp_;
    QTreeWidget* tree_ = nullptr;
    shell::CPageTabCtrl* pages_ = nullptr;
};

}  // namespace machine
