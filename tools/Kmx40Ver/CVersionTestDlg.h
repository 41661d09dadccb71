#pragma once
// The version tool's window: the versions of the controller library, the controller's firmware
// and hardware and its USB firmware and driver, the controller type named from the firmware,
// the inputs watched every 100 ms while automatic detection is on (and on the servo model the
// closed-loop values), four outputs, the jog buttons and four motion commands.
#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/Kmx40Ver/CJogButton.h"
#include "tools/Kmx40Ver/Kmx50Binder.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kmx40ver {

// The controller-type text and kind of a firmware version; no change (nullopt) for versions no
// rule names.
struct ControllerKind {
    int text = 0;  // ControllerText number
    int kind = 0;  // 0 unknown, 1 KMX7720, 2 KMX7730, 3 KMX7740, 4 KMX7750
};
std::optional<ControllerKind> KindOfFirmware(unsigned version);
// " 1.2.3.4" for 0x01020304.
QString VersionText(unsigned version);

class CVersionTestDlg : public QDialog {
public:
    enum Line { kLibraryLine, kFirmwareLine, kTypeLine, kHardwareLine, kUsbFirmwareLine, kUsbDriverLine, kLineCount };

    // `libraryFolder` empty: the program's folder.
    explicit CVersionTestDlg(QWidget* parent = nullptr, std::filesystem::path libraryFolder = {});
    ~CVersionTestDlg() override;

    // The start-up sequence of the window; run once after construction.
    void StartUp();

    QString LineText(Line line) const;
    int Kind() const { return kind_; }
    bool Detecting() const { return timer_.isActive(); }
    const std::vector<CJogButton*>& JogButtons() const { return jogButtons_; }
    // One tick of automatic detection, as the timer runs it.
    void PollInputs();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ReadVersions();
    void CreateJogButtons();
    void SetCaptions();
    void ToggleDetection();
    void SendOutput(int output, bool on);
    bool Monitored() const { return kind_ != 1 && kind_ != 2; }
    void ShowLibraryMissing();

    std::filesystem::path libraryFolder_;
    Kmx50Binder binder_;
    int kind_ = 0;
    QTimer timer_;
    std::array<QLabel*, kLineCount> lines_{};
    QPushButton* closeButton_ = nullptr;
    QPushButton* detectButton_ = nullptr;
    std::vector<QPushButton*> commandButtons_;
    std::vector<QCheckBox*> inputBoxes_;
    std::vector<QCheckBox*> outputBoxes_;
    std::vector<QLineEdit*> servoFields_;
    std::vector<QGroupBox*> groups_;
    QGroupBox* motionGroup_ = nullptr;
    std::vector<CJogButton*> jogButtons_;
};

}  // namespace kmx40ver
