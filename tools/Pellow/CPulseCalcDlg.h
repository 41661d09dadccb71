#pragma once
// The pulse-equivalent calculator of one axis: a distance and the pulses sent for it give the
// axis's pulses per millimetre.
#include <QDialog>
#include <QLineEdit>

namespace pellow {

class CPulseCalcDlg : public QDialog {
public:
    CPulseCalcDlg(double distance, int32_t pulses, QWidget* parent = nullptr);

    QLineEdit* DistanceField() const { return distance_; }
    QLineEdit* PulsesField() const { return pulses_; }
    // Valid once the dialog was accepted.
    double Distance() const { return distanceValue_; }
    int32_t Pulses() const { return pulsesValue_; }
    double PulsesPerMillimetre() const { return pulsesValue_ / distanceValue_; }

    // OK: a distance of 0 (or a value that is not a number) is refused and the dialog stays.
    void accept() override;

private:
    QLineEdit* distance_;
    QLineEdit* pulses_;
    double distanceValue_ = 0.0;
    int32_t pulsesValue_ = 0;
};

}  // namespace pellow
