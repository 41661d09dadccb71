#include "commands/draw/AnchorButtonGroup.h"

#include <QAbstractButton>

#include "app/shell/localisation/TemplateDialog.h"

namespace kestrix {

void AnchorButtonGroup::Attach(shell::TemplateDialog& dialog, std::function<void(int)> onClicked) {
    for (size_t index = 0; index < kControls.size(); ++index) {
        QAbstractButton* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kControls[index]));
        buttons_[index] = button;
        if (!button) continue;
        button->setAutoExclusive(false);
        const int anchor = static_cast<int>(index + 1);
        QObject::connect(button, &QAbstractButton::clicked, &dialog, [onClicked, anchor] { onClicked(anchor); });
    }
}

void AnchorButtonGroup::Check(int anchor) {
    for (size_t index = 0; index < buttons_.size(); ++index) {
        QAbstractButton* button = buttons_[index];
        if (!button) continue;
        // Qt will not uncheck the radio button of the centre by itself.
        button->setAutoExclusive(false);
        button->setChecked(static_cast<int>(index + 1) == anchor);
    }
}

void AnchorButtonGroup::Enable(bool enable) {
    for (QAbstractButton* button : buttons_)
        if (button) button->setEnabled(enable);
}

}  // namespace kestrix
