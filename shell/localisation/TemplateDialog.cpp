#include "shell/localisation/TemplateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"

namespace shell {

namespace {

// Dialog units from the dialog's font: a quarter of the average character width across, an
// eighth of the character height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetricsF metrics(font);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseWidth_ = metrics.horizontalAdvance(alphabet) / alphabet.size();
        baseHeight_ = metrics.height();
    }
    int Across(int units) const { return static_cast<int>(std::lround(units * baseWidth_ / 4)); }
    int Down(int units) const { return static_cast<int>(std::lround(units * baseHeight_ / 8)); }

private:
    double baseWidth_ = 6;
    double baseHeight_ = 13;
};

QWidget* MakeControl(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::RightLabel: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        if (control.kind == ControlKind::RightLabel) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(parent);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        return button;
    }
    case ControlKind::Edit:
        return new QLineEdit(parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::RadioButton:
        return new QRadioButton(parent);
    case ControlKind::GroupBox:
        return new QGroupBox(parent);
    case ControlKind::Slider:
        return new QSlider(Qt::Horizontal, parent);
    case ControlKind::ListView:
        return new QTableView(parent);
    case ControlKind::ListBox:
        return new QListWidget(parent);
    }
    return new QWidget(parent);
}

}  // namespace

TemplateDialog::TemplateDialog(const ResourceCatalogue& resources, int templateNumber, QWidget* parent)
    : QDialog(parent), resources_(resources), templateNumber_(templateNumber) {}

bool TemplateDialog::Create() {
    if (created_) return false;
    const DialogTemplate* dialog = resources_.FindDialog(templateNumber_, win::SystemLanguageId());
    if (!dialog) return false;
    created_ = true;
    BuildControls(*dialog);
    OnInitDialog();
    return true;
}

void TemplateDialog::BuildControls(const DialogTemplate& dialog) {
    const DialogUnits units(font());
    SetControlNumber(this, dialog.number);
    SetWindowText(this, dialog.caption);
    setFixedSize(units.Across(dialog.width), units.Down(dialog.height));
    for (const DialogControl& control : dialog.controls) {
        QWidget* widget = MakeControl(control, this);
        if (control.number != kUnnumberedControl) SetControlNumber(widget, control.number);
        SetWindowText(widget, control.text);
        int height = units.Down(control.height);
        // A combo box's template height is that of its dropped-down list: the box itself is as
        // high as its style draws it, or it would cover the controls below it.
        if (control.kind == ControlKind::ComboBox) height = std::min(height, widget->sizeHint().height());
        widget->setGeometry(units.Across(control.x), units.Down(control.y), units.Across(control.width), height);
    }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget* TemplateDialog::GetDlgItem(int controlNumber) const { return FindControl(this, controlNumber); }

void TemplateDialog::CenterWindow() {
    QRect area;
    if (const QWidget* owner = parentWidget()) {
        area = owner->window()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

}  // namespace shell
