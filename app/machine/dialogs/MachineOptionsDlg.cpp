/*
 * Builds a tree of option pages next to a tab control and keeps the two in step through an index
 * stored in each tree item. OnInitDialog puts both controls into the template, adds the pages in
 * order, creates them and then enlarges the window to fit. A click on an item reads its index and
 * selects that page. Save walks the same tab control, so the pages are held there and not in a
 * second list.
 */
#include "app/machine/dialogs/MachineOptionsDlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/dialogs/CompanyPage.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/machine/dialogs/MotionCardPage.h"
#include "app/machine/dialogs/SecurityCheckDlg.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/processes/TechnicsManager.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/COptionPage.h"
#include "shell/widgets/CPageTabCtrl.h"

namespace machine {

namespace {

constexpr int kMachineOptionsText = 109;
constexpr int kWorkModeText = 110;
constexpr int kMotionCardText = 61529;
constexpr int kOptionsSavedLevel = technics::kOutputChanged;

// The template holds a blank label where each of the two controls goes: the control takes its
// place, its number and its size.
template <typename Control>
Control* ReplacePlaceholder(shell::TemplateDialog& dialog, int number, Control* control) {
    // The geometry is copied before the label is deleted, and the number is given to the new
    // control afterwards, so two controls do not hold it at once. Without a label the control is
    // still numbered and shown, at its default place.
    QWidget* placeholder = dialog.GetDlgItem(number);
    if (placeholder) {
        control->setGeometry(placeholder->geometry());
        delete placeholder;
    }
    shell::SetControlNumber(control, number);
    control->show();
    return control;
}

}  // namespace

CMachineOptionsDlg::CMachineOptionsDlg(Machine& machine, technics::MachinePlanning* dataApp, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), machine_(machine), dataApp_(dataApp) {}

bool CMachineOptionsDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    tree_ = ReplacePlaceholder(*this, kTree, new QTreeWidget(this));
    tree_->header()->hide();
    pages_ = ReplacePlaceholder(*this, kPages, new shell::CPageTabCtrl(this));

    const std::string machineOptions = orvane::ProgramText(kMachineOptionsText);
    auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(machineOptions)});
    // The root stands for the general page, which is the first one added and so has index 0.
    // Adding another page before it would make the root open the wrong one.
    root->setData(0, Qt::UserRole, 0);
    // The general page's tab says what the tree's root says: a blank tab reads as a fault.
    pages_->AddPage(machineOptions, new CCompanyPage(dataApp_, dynamic_cast<LaserMachineApp*>(machine_.Application())),
                    CCompanyPage::IDD);
    AddPage(root, orvane::ProgramText(kMotionCardText), new CMotionCardPage(&machine_, dataApp_, pages_),
            CMotionCardPage::IDD);
    AddCoordSystemPages(root);
    root->setExpanded(true);
    AddWorkModePages();
    // All pages must be added before this call, and FitPages comes after it because it measures
    // the created pages.
    pages_->CreatePages();
    FitPages();
    // The last top-level item is the work-mode heading when there is one; otherwise it is the
    // root, which is already expanded.
    tree_->topLevelItem(tree_->topLevelItemCount() - 1)->setExpanded(true);

    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowItemPage(item); });
    OnClick(*this, kSave, [this] { Save(); });
    OnClick(*this, kClose, [this] { done(kClose); });
    CenterWindow();
    return true;
}

void CMachineOptionsDlg::FitPages() {
    // Each page is laid out in its own template's size and the font's room for its texts; the
    // host grows to the largest, and the window, the tree and the buttons with it, so that no
    // page is cut at the right or the bottom.
    const QSize needed = pages_->PagesExtent();
    // Growth is never negative, so a host larger than its pages keeps its size. A host of 460 by
    // 420 with pages needing 500 by 400 gives wider 40 and taller 0.
    const int wider = std::max(0, needed.width() - pages_->width());
    const int taller = std::max(0, needed.height() - pages_->height());
    if (wider == 0 && taller == 0) return;
    pages_->resize(pages_->width() + wider, pages_->height() + taller);
    // The tree grows in height only, since the extra width belongs to the page host at its right;
    // the buttons move by both amounts.
    tree_->resize(tree_->width(), tree_->height() + taller);
    for (int number : {kSave, kClose})
        if (QWidget* button = GetDlgItem(number)) button->move(button->x() + wider, button->y() + taller);
    setFixedSize(width() + wider, height() + taller);
}

void CMachineOptionsDlg::AddPage(QTreeWidgetItem* parent, const std::string& name, shell::COptionPage* page,
                                 int templateId) {
    // The count before adding is the index the new page will get: with only the general page
    // present, the motion-card page gets 1.
    const int index = pages_->PageCount();
    if (!pages_->AddPage(name, page, templateId)) {
        // The page belongs to this method from the call on, so a refused page is deleted here and
        // callers must not touch it again.
        delete page;
        return;
    }
    auto* item = new QTreeWidgetItem(parent, {QString::fromStdString(name)});
    item->setData(0, Qt::UserRole, index);
}

void CMachineOptionsDlg::AddCoordSystemPages(QTreeWidgetItem* root) {
    CoordSystemManager& systems = machine_.CoordSystems();
    for (std::int32_t n = 0; n < systems.Count(); ++n) {
        CoordSystem* system = systems.At(n);
        if (!system) continue;
        int templateId = 0;
        QWidget* made = system->CreateSettingsPage(templateId);
        // A system may return null or a widget that is not an option page. Both are skipped, and
        // deleting a null pointer does nothing.
        auto* page = dynamic_cast<shell::COptionPage*>(made);
        if (!page) {
            delete made;
            continue;
        }
        AddPage(root, system->GetName(), page, templateId);
    }
}

void CMachineOptionsDlg::AddWorkModePages() {
    if (!dataApp_) return;
    QTreeWidgetItem* workMode = nullptr;
    for (const auto& technics : dataApp_->Technics().GetTechnics()) {
        int templateId = 0;
        std::unique_ptr<shell::COptionPage> page = technics->CreateParameterPage(templateId);
        if (!page) continue;
        // The heading is made when the first process type with a page turns up, so it does not
        // appear when no type has one.
        if (!workMode) {
            workMode = new QTreeWidgetItem(tree_, {QString::fromStdString(orvane::ProgramText(kWorkModeText))});
            workMode->setData(0, Qt::UserRole, kNoPage);
        }
        // release hands the page over to AddPage, which either passes it to the tab control or
        // deletes it.
        AddPage(workMode, technics->caption, page.release(), templateId);
    }
}

void CMachineOptionsDlg::ShowItemPage(QTreeWidgetItem* item) {
    if (!item) return;
    tree_->setCurrentItem(item);
    pages_->SelectPage(item->data(0, Qt::UserRole).toInt());
}

bool CMachineOptionsDlg::Save() {
    CSecurityCheckDlg check(this);
    // A failed security check ends here before any page has stored a value.
    if (!check.Run() || !pages_ || pages_->PageCount() == 0) return false;
    bool changed = false;
    for (int n = 0; n < pages_->PageCount(); ++n)
        if (shell::COptionPage* page = pages_->Page(n)) changed = page->SavePage() != 0 || changed;
    if (changed && dataApp_) dataApp_->Technics().MarkModified(kOptionsSavedLevel);
    return true;
}

void CMachineOptionsDlg::Run() {
    // The template is created on the first run only; a later run shows the same controls and pages
    // again.
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace machine
