/*
 * Asks for a distance and the pulses sent for it, starting from the values passed in, and keeps
 * the pair once both texts pass, so that the caller can read the quotient: 800 pulses over 10 mm
 * give 80.
 */
#include "tools/Pellow/CPulseCalcDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>

#include "shell/settings/NumberText.h"
#include "tools/Pellow/ParamFields.h"

namespace pellow {

CPulseCalcDlg::CPulseCalcDlg(double distance, int32_t pulses, QWidget* parent)
    : QDialog(parent), distance_(new QLineEdit), pulses_(new QLineEdit) {
    setWindowTitle(QStringLiteral("当量计算"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("每运动"), distance_);
    form->addRow(QStringLiteral("发送脉冲"), pulses_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPulseCalcDlg::accept);
    distance_->setText(QString::number(distance, 'g', 15));
    pulses_->setText(QString::number(pulses));
}

// The two values are stored together after the last check, so a refused entry cannot leave a new
// distance beside an old pulse count.
void CPulseCalcDlg::accept() {
    const std::optional<double> distance = shell::ParseFiniteNumber(distance_->text().toStdString());
    const std::optional<int32_t> pulses = shell::ParseWholeNumber(pulses_->text().toStdString());
    if (!distance || *distance == 0.0) {
        ShowParamMessage(this, distance ? "Please enter a number greater than 0." : "Please enter a number.");
        return;
    }
    if (!pulses) {
        ShowParamMessage(this, "Please enter an integer.");
        return;
    }
    distanceValue_ = *distance;
    pulsesValue_ = *pulses;
    QDialog::accept();
}

}  // namespace pellow
