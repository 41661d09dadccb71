/*
 * Builds the drill preview panel on top of a dialog template and keeps three copies of each
 * setting in step: the member, the control and the stored profile value. Stored values flow into
 * the members and then the controls once, in the constructor. After that a click or a spin change
 * updates the member, writes the profile, clears currentPath and calls RefreshPreview, which reads
 * the file again. The profile is written before that read, because the drill reader takes its
 * digits and units from the settings.
 */
#include "commands/formats/DrillFilePreviewDlg.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <string>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "shell/localisation/ResourceManager.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The two digit edits (357, 363) and the size label (369) are left out, since their contents are
// set by code.
constexpr int kLocalisedControls[] = {330, 335, 339, 337, 341, 343, 345, 349, 353, 351, 355, 347, 361, 367};

std::string Read(const char* key, const char* fallback) {
    return LibrarySettings().ReadProfileString(CDrillFilePreviewDlg::kSection, key, fallback);
}
void Write(const char* key, int value) {
    LibrarySettings().WriteProfileString(CDrillFilePreviewDlg::kSection, key, std::to_string(value));
}

}  // namespace

CDrillFilePreviewDlg::CDrillFilePreviewDlg(bool openFile, const QString& defaultExtension, const QString& fileName,
                                           uint32_t flags, const QString& filter, QWidget* parent)
    : CFilePreviewDlg(PanelLayout{kTemplate, kPreviewArea, kPreviewBox, 0.0}, openFile, defaultExtension, fileName,
                      flags, filter, parent) {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(panel_, kTemplate);
        for (int control : kLocalisedControls) g_ResourceManager->LocalizeControl(panel_, 183, control);
    }
    // One exclusive group per pair of radio buttons: they share the panel as parent.
    const auto group = [this](int first, int second, int* value, const char* key) {
        auto* buttons = new QButtonGroup(panel_);
        for (int control : {first, second})
            if (auto* radio = qobject_cast<QRadioButton*>(panel_->GetDlgItem(control)))
                buttons->addButton(radio, control == first ? 0 : 1);
        connect(buttons, &QButtonGroup::idClicked, this, [this, value, key](int id) {
            // idClicked also comes for a button that is already checked; leaving here saves a
            // write and a second reading of the file.
            if (*value == id) return;
            *value = id;
            // Coordinate type is stored as 90 or 91 but held as 0 or 1: clicking kRelative gives
            // id 1, stores 91, and ReadSettings turns anything other than 90 back into 1.
            SettingChanged(key, value == &coordType ? (id == 0 ? 90 : 91) : id);
        });
    };
    group(kMillimetre, kInch, &unitType, "nUnitType");
    group(kFormer, kBack, &coordinateFormat, "nCoordinateFormat");
    group(kAbsolute, kRelative, &coordType, "nCoordType");
    // The edits and their up-down controls become spin boxes over the edits and the arrows.
    const auto spin = [this](int edit) {
        QWidget* field = panel_->GetDlgItem(edit);
        auto* box = new QSpinBox(panel_);
        // The range is set before the signal is connected, because the slot uses both spin
        // pointers and they are still null here.
        box->setRange(0, 10);
        if (field) {
            // Widens the box by 9/14 of the edit's height to cover the arrows: a 28-pixel-high
            // edit gains 18 pixels.
            box->setGeometry(field->geometry().adjusted(0, 0, field->height() * 9 / 14, 0));
            field->hide();
        }
        box->show();
        connect(box, &QSpinBox::valueChanged, this,
                [this] { SetDigits(integerSpin_->value(), decimalSpin_->value()); });
        return box;
    };
    integerSpin_ = spin(kIntegerEdit);
    decimalSpin_ = spin(kDecimalEdit);
    // The members must be loaded first, as ShowSettings copies them into the controls.
    ReadSettings();
    ShowSettings();
    if (auto* label = qobject_cast<QLabel*>(panel_->GetDlgItem(kSizeLabel)))
        label->setText(QStringLiteral("0.0 x 0.0"));
}

void CDrillFilePreviewDlg::ReadSettings() {
    coordinateFormat = static_cast<int>(shell::ParseDouble(Read("nCoordinateFormat", "0")));
    unitType = shell::ParseInt(Read("nUnitType", "0"));
    integerNum = shell::ParseInt(Read("nIntegerNum", "3"));
    decimalNum = shell::ParseInt(Read("nDecimalNum", "4"));
    coordType = shell::ParseInt(Read("nCoordType", "90")) == 90 ? 0 : 1;
}

void CDrillFilePreviewDlg::ShowSettings() {
    const auto check = [this](int first, int second, int value) {
        // setChecked does not raise idClicked, so showing a setting never writes it back. Any
        // value other than 0 selects the second button.
        if (auto* radio = qobject_cast<QRadioButton*>(panel_->GetDlgItem(value == 0 ? first : second)))
            radio->setChecked(true);
    };
    check(kMillimetre, kInch, unitType);
    check(kFormer, kBack, coordinateFormat);
    check(kAbsolute, kRelative, coordType);
    // Without the blockers, setting the first box would call SetDigits with the second box's old
    // value: with 3 and 4 stored and both boxes at 0, decimalNum would become 0 and be saved.
    const QSignalBlocker a(integerSpin_), b(decimalSpin_);
    integerSpin_->setValue(integerNum);
    decimalSpin_->setValue(decimalNum);
}

void CDrillFilePreviewDlg::Click(int control) {
    if (auto* radio = qobject_cast<QRadioButton*>(panel_->GetDlgItem(control))) radio->click();
}

void CDrillFilePreviewDlg::SetDigits(int integerDigits, int decimalDigits) {
    if (integerDigits != integerNum || decimalDigits != decimalNum) {
        integerNum = integerDigits;
        decimalNum = decimalDigits;
        Write("nIntegerNum", integerNum);
        Write("nDecimalNum", decimalNum);
        // RefreshPreview skips a path equal to currentPath, so it is cleared to force a new
        // reading with the new digits.
        currentPath.clear();
        RefreshPreview(shownPath_);
    }
    ShowSettings();
}

void CDrillFilePreviewDlg::SettingChanged(const char* key, int value) {
    Write(key, value);
    currentPath.clear();
    RefreshPreview(shownPath_);
}

QString CDrillFilePreviewDlg::SizeText() const {
    const auto* label = qobject_cast<QLabel*>(panel_->GetDlgItem(kSizeLabel));
    return label ? label->text() : QString();
}

void CDrillFilePreviewDlg::RefreshPreview(const QString& path) {
    // Remembered even when the preview is off, so that a later setting change still knows which
    // file to read.
    if (!path.isEmpty()) shownPath_ = path;
    if (preview == 0) {
        PaintPreview();
        return;
    }
    if (selectedFiles().size() != 1 || shownPath_.isEmpty()) return;
    const std::string file = shownPath_.toStdString();
    if (file == currentPath) return;
    currentPath = file;
    ClearPreview();
    if (ReadFile(file, true)) {
        char text[96];
        // An extent from -10 to 25.5 shows as 35.50; snprintf cuts longer text to fit the buffer.
        std::snprintf(text, sizeof text, "%.2f x %.2f", std::fabs(xmax - xmin), std::fabs(ymax - ymin));
        if (auto* label = qobject_cast<QLabel*>(panel_->GetDlgItem(kSizeLabel)))
            label->setText(QString::fromLatin1(text));
    }
    PaintPreview();
}

}  // namespace kestrix
