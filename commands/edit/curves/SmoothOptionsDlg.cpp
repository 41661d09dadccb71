/*
 * Offers the smoothing levels in a list and returns the chosen index as the level. Ask creates the
 * dialog if needed and runs it; OnInitDialog fills, localises and preselects the list.
 */
#include "commands/edit/curves/SmoothOptionsDlg.h"

#include <QComboBox>
#include <QPushButton>

#include "commands/base/library/KestrixModule.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {
constexpr int kLevelLabel = 268;
// The position in this array is the level itself, so the order has to match the cases of
// SmoothingLimitsOf.
constexpr const char* kLevels[] = {"One Level", "Two Level", "Three Level"};
}  // namespace

CSmoothOptionsDlg::CSmoothOptionsDlg(int32_t level, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), level_(level) {}

bool CSmoothOptionsDlg::OnInitDialog() {
    list_ = qobject_cast<QComboBox*>(GetDlgItem(kLevelList));
    if (list_)
        for (const char* level : kLevels) list_->addItem(QString::fromLatin1(level));
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        g_ResourceManager->LocalizeControl(this, kTemplate, kLevelLabel);
        g_ResourceManager->LocalizeControl(this, kTemplate, IDOK);
        g_ResourceManager->LocalizeListItems(this, kTemplate, kLevelList);
    }
    // Set after the list is filled, because the range comes from its count: 0 to 2 select an item,
    // while 3 or a negative level leaves none selected.
    if (list_) list_->setCurrentIndex(level_ >= 0 && level_ < list_->count() ? level_ : -1);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    return true;
}

std::optional<int32_t> CSmoothOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    // Without a list control the level given to the constructor comes back unchanged.
    return list_ ? list_->currentIndex() : level_;
}

}  // namespace kestrix
