#include "tools/SetupKmx40/CSetupKmx40Dlg.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"
#include "tools/SetupKmx40/SetupTexts.h"

namespace setupkmx {
namespace {

constexpr int kChinese = 2052;
// Wide enough for the instructions to wrap into a few lines.
constexpr int kInstructionsWidth = 420;
// Room for a status and its reason without the window changing its size.
constexpr int kStatusLines = 3;

QLabel* NumberedLabel(QWidget* parent, int number) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    shell::SetControlNumber(label, number);
    return label;
}

QPushButton* NumberedButton(QWidget* parent, int number) {
    auto* button = new QPushButton(parent);
    shell::SetControlNumber(button, number);
    return button;
}

QIcon SetupIcon() { return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon); }

}  // namespace

CSetupKmx40Dlg::CSetupKmx40Dlg(SetupOptions options, QWidget* parent) : QDialog(parent), setup_(std::move(options)) {
    shell::SetControlNumber(this, kTemplate);
    setWindowIcon(SetupIcon());
    BuildControls();
    setup_.NameSettingsFile();
    FillTexts();
}

void CSetupKmx40Dlg::BuildControls() {
    label_ = NumberedLabel(this, kLabelControl);
    instructions_ = NumberedLabel(this, kInstructionsControl);
    instructions_->setWordWrap(true);
    instructions_->setMinimumWidth(kInstructionsWidth);
    platform_ = NumberedLabel(this, kPlatformControl);
    status_ = NumberedLabel(this, kStatusControl);
    status_->setWordWrap(true);
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * kStatusLines);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    setupButton_ = NumberedButton(this, kSetupControl);
    exitButton_ = NumberedButton(this, kExitControl);
    exitButton_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(setupButton_);
    buttons->addWidget(exitButton_);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget :
         {static_cast<QWidget*>(label_), static_cast<QWidget*>(instructions_), static_cast<QWidget*>(platform_),
          static_cast<QWidget*>(status_), static_cast<QWidget*>(progress_)})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    // A longer reason than the room kept for it makes the window grow rather than overlap.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(setupButton_, &QPushButton::clicked, this, [this] { OnSetup(); });
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::accept);
    // The window's menu of the Windows tool held the about entry; here the dialog's context menu.
    auto* about = new QAction(SetupTextOf(kAboutMenu), this);
    connect(about, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CSetupKmx40Dlg::FillTexts() {
    platform_->setText(SetupTextOf(kOperatingSystem) + QString::fromStdString(DriverSetup::PlatformLine()));
    instructions_->setText(SetupTextOf(kInstructions).arg(QString::fromStdString(setup_.RulesFile().string())));
    setupButton_->setText(SetupTextOf(kSetupButton));
    exitButton_->setText(SetupTextOf(kExitButton));
    label_->setText(SetupTextOf(kDescriptionLabel));
    const bool chinese = win::SystemLanguageId() == kChinese;
    const QString words = QString::fromStdString(setup_.TitleWords(chinese)).trimmed();
    const QString title = SetupTextOf(kWindowTitle);
    // Without the settings' words the title names no platform rather than an empty one.
    setWindowTitle(words.isEmpty() ? title.left(title.lastIndexOf(QLatin1Char('['))).trimmed()
                                   : title + words + QStringLiteral("]"));
}

void CSetupKmx40Dlg::OnSetup() {
    setupButton_->setEnabled(false);
    exitButton_->setEnabled(false);
    const SetupOutcome outcome = setup_.Install(*this);
    QString status = SetupTextOf(outcome.status);
    if (!outcome.reason.empty()) status += QStringLiteral("\n") + QString::fromStdString(outcome.reason);
    status_->setText(status);
    // The bar stops where a failed setup stopped; only a whole one fills it.
    if (outcome.status == kSetupDone) progress_->setValue(progress_->maximum());
    // A reason longer than the room kept for it: the window grows to show all of it.
    layout()->activate();
    adjustSize();
    setupButton_->setEnabled(true);
    exitButton_->setEnabled(true);
}

void CSetupKmx40Dlg::OnAbout() {
    QDialog about(this);
    shell::SetControlNumber(&about, kAboutTemplate);
    about.setWindowTitle(SetupTextOf(kAboutMenu).remove(QLatin1Char('&')));
    auto* icon = new QLabel(&about);
    icon->setPixmap(SetupIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("SetupKmx40 V2.4"), &about);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&about);
    layout->addLayout(row);
    layout->addWidget(buttons);
    ui::RunModal(about);
}

void CSetupKmx40Dlg::SetRange(int low, int high) {
    progress_->setRange(low, high);
    progress_->setValue(low);
}

void CSetupKmx40Dlg::Step() { progress_->setValue(std::min(progress_->value() + 1, progress_->maximum())); }

void CSetupKmx40Dlg::ShowStatus(int textNumber) {
    status_->setText(SetupTextOf(textNumber));
    // The install runs inside the button's handler; the status shows before the next stage.
    status_->repaint();
}

}  // namespace setupkmx
