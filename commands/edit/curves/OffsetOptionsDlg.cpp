/*
 * Fills the offset dialog from the caller's distance and corner type and from the stored side and
 * join, then turns the controls back into a request. The handlers share values_: OnInitDialog
 * completes it from the settings, a click on a side button changes its side, and ReadControls
 * starts from it. Ask drives the whole sequence of creating, running, parsing and writing back, so
 * the settings change only after an accepted answer.
 */
#include "commands/edit/curves/OffsetOptionsDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kOffsetSection = "OFFSETCFG";
// 397 to 400 repeat kSideButtons and 1190 repeats kConnectBox, so a changed id has to be changed
// in both places.
constexpr int kLocalised[] = {259, 262, IDOK, IDCANCEL, 397, 398, 399, 400, 1190};
constexpr int kOffsetDecimals = 2;

}  // namespace

COffsetOptionsDlg::COffsetOptionsDlg(double distance, int16_t cornerType, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {
    // The side and the join keep their defaults until OnInitDialog reads the settings.
    values_.distance = distance;
    values_.cornerType = cornerType;
}

void COffsetOptionsDlg::Localize() {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kTemplate);
    for (int control : kLocalised) g_ResourceManager->LocalizeControl(this, kTemplate, control);
    g_ResourceManager->LocalizeListItems(this, kTemplate, kCornerList);
}

bool COffsetOptionsDlg::OnInitDialog() {
    corners_ = qobject_cast<QComboBox*>(GetDlgItem(kCornerList));
    if (corners_) corners_->addItems({QStringLiteral("Line"), QStringLiteral("Arc")});
    // Runs after the corner items are added, because it localises the list's items as well as the
    // controls.
    Localize();
    // A corner type other than 1 shows as Line, the first item.
    if (corners_) corners_->setCurrentIndex(values_.cornerType == 1 ? 1 : 0);
    const auto& settings = LibrarySettings();
    // The stored side is read as a real number and cut to a whole one, so 2.9 gives 2; a result
    // outside 0 to 3, such as 7, falls back to the outer side.
    values_.side = static_cast<int16_t>(shell::ParseDouble(settings.ReadProfileString(kOffsetSection, "Offset", "0")));
    if (values_.side < kOuterSide || values_.side > kBothOuterSides) values_.side = kOuterSide;
    values_.connect = shell::ParseInt(settings.ReadProfileString(kOffsetSection, "connect", "0")) != 0;
    ShowSide();
    if (auto* connect = qobject_cast<QAbstractButton*>(GetDlgItem(kConnectBox))) connect->setChecked(values_.connect);
    edit_ = qobject_cast<QLineEdit*>(GetDlgItem(kDistanceEdit));
    if (edit_) edit_->setText(QString::fromStdString(shell::FormatFixed(values_.distance, kOffsetDecimals)));
    // The side value is also the index into kSideButtons, so side 2 belongs to button 399. Each
    // handler captures its own side by value and then sets all the buttons again, which leaves
    // just the clicked one checked.
    for (int16_t side = kOuterSide; side <= kBothOuterSides; ++side)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kSideButtons[side])))
            connect(button, &QAbstractButton::clicked, this, [this, side] {
                values_.side = side;
                ShowSide();
            });
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

void COffsetOptionsDlg::ShowSide() {
    for (int16_t side = kOuterSide; side <= kBothOuterSides; ++side)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kSideButtons[side])))
            button->setChecked(side == values_.side);
}

// The field is read here only to decide whether the dialog may close; Ask parses the text again
// for the value.
void COffsetOptionsDlg::OnOK() {
    if (ReadNumberField(this, edit_)) done(IDOK);
}

// Starting from values_ keeps the remembered side when no side button is checked. If several were
// checked, the highest side would win, as the loop runs upwards. A missing join box counts as not
// joined.
OffsetRequest COffsetOptionsDlg::ReadControls(double distance) const {
    OffsetRequest request = values_;
    request.distance = distance;
    request.cornerType = static_cast<int16_t>(corners_ && corners_->currentIndex() == 1 ? 1 : 0);
    for (int16_t side = kOuterSide; side <= kBothOuterSides; ++side)
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kSideButtons[side]));
            button && button->isChecked())
            request.side = side;
    auto* connect = qobject_cast<QAbstractButton*>(GetDlgItem(kConnectBox));
    request.connect = connect && connect->isChecked();
    return request;
}

std::optional<OffsetRequest> COffsetOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    const auto distance = shell::ParseFiniteNumber(edit_ ? edit_->text().toStdString() : std::string());
    // RunModal can report IDOK without OnOK having run, so the number is tested again before
    // anything is stored.
    if (!distance) return std::nullopt;
    const OffsetRequest request = ReadControls(*distance);
    const auto& settings = LibrarySettings();
    settings.WriteProfileShort(kOffsetSection, "Offset", request.side);
    settings.WriteProfileInt(kOffsetSection, "connect", request.connect ? 1 : 0);
    return request;
}

}  // namespace kestrix
