/*
 * Runs the nine-button anchor group and the position part of the window around it.
 * InitAnchorControls, meant for a derived window to call, localises the controls, finds the two
 * boxes and connects the buttons. A click then goes through the guarded lambda to OnAnchorClicked,
 * which stores the anchor and has the group show it. Refresh and Apply belong to the derived
 * window, which exchanges positions with the boxes through ShowPosition and TypedPosition. Before
 * that setup the button and box pointers are null, and the code here passes over them.
 */
#include "commands/draw/AnchorButtonGroup.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "commands/base/library/KestrixModule.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The controls both windows localise besides the title, in the order they ask for them: the
// anchor buttons go by columns.
constexpr int kSharedLocalised[] = {246, 379, 385, 388, 381, 375, 389, 384, 387, 390, 360, 373};

}  // namespace

void AnchorButtonGroup::Attach(shell::TemplateDialog& dialog, std::function<void(int)> onClicked) {
    for (size_t index = 0; index < kControls.size(); ++index) {
        QAbstractButton* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(kControls[index]));
        buttons_[index] = button;
        if (!button) continue;
        button->setAutoExclusive(false);
        // The anchor is the place in kControls plus one: control 375 at index 4 is anchor 5.
        // Reordering kControls would therefore renumber the anchors.
        const int anchor = static_cast<int>(index + 1);
        // Qt emits clicked for the user's clicks but not for setChecked, so Check can run inside
        // this handler without setting it off again.
        QObject::connect(button, &QAbstractButton::clicked, &dialog, [onClicked, anchor] { onClicked(anchor); });
    }
}

void AnchorButtonGroup::Check(int anchor) {
    for (size_t index = 0; index < buttons_.size(); ++index) {
        QAbstractButton* button = buttons_[index];
        if (!button) continue;
        // Qt will not uncheck the radio button of the centre by itself.
        button->setAutoExclusive(false);
        // A click on an already checked check box has just unchecked it; setting each button's
        // state afresh brings the check back. A number outside 1 to 9 leaves no button checked.
        button->setChecked(static_cast<int>(index + 1) == anchor);
    }
}

void AnchorButtonGroup::Enable(bool enable) {
    for (QAbstractButton* button : buttons_)
        if (button) button->setEnabled(enable);
}

// ---- The window part ------------------------------------------------------------------------------

AnchorPositionDialog::AnchorPositionDialog(IZvApplication* app, int templateNumber, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), templateNumber, parent), app_(app) {
    setModal(false);
}

void AnchorPositionDialog::InitAnchorControls(std::span<const int> moreControls) {
    // Without a resource manager only the localising is skipped; the lookups and connections below
    // still take place.
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, TemplateNumber());
        for (const std::span<const int> controls : {std::span<const int>(kSharedLocalised), moreControls}) {
            for (int control : controls) g_ResourceManager->LocalizeControl(this, TemplateNumber(), control);
        }
    }
    positionX_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionX));
    positionY_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionY));
    anchorButtons_.Attach(*this, [this](int anchor) { Guarded([&] { OnAnchorClicked(anchor); }); });
    ConnectButton(kRefreshButton, [this] { Refresh(); });
    ConnectButton(kApplyButton, [this] { Apply(); });
}

void AnchorPositionDialog::ConnectButton(int control, std::function<void()> handler) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(control)))
        connect(button, &QAbstractButton::clicked, this, [this, handler] { Guarded(handler); });
}

void AnchorPositionDialog::EnablePosition(bool enable) {
    // Refresh is not in this list, so it stays usable for fetching a position while these are
    // disabled.
    for (int control : {kPositionLabel, kPositionX, kPositionY, kApplyButton})
        if (QWidget* widget = GetDlgItem(control)) widget->setEnabled(enable);
    anchorButtons_.Enable(enable);
}

void AnchorPositionDialog::OnAnchorClicked(LONG anchor) {
    anchor_ = anchor;
    anchorButtons_.Check(anchor_);
}

void AnchorPositionDialog::ShowPosition(const std::optional<std::pair<double, double>>& place, int decimals) {
    EnablePosition(place.has_value());
    SetBoxText(positionX_, place ? shell::FormatFixed(place->first, decimals) : "0");
    SetBoxText(positionY_, place ? shell::FormatFixed(place->second, decimals) : "0");
}

std::pair<double, double> AnchorPositionDialog::TypedPosition() const {
    return {shell::ParseDouble(BoxText(positionX_)), shell::ParseDouble(BoxText(positionY_))};
}

std::string AnchorPositionDialog::BoxText(const QLineEdit* box) {
    return box ? box->text().toStdString() : std::string();
}

void AnchorPositionDialog::SetBoxText(QLineEdit* box, const std::string& text) {
    if (box) box->setText(QString::fromStdString(text));
}

}  // namespace kestrix
