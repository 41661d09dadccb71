/*
 * Shows the versions of a motion controller and its USB link, and lets its inputs, outputs and
 * axes be tried by hand. The constructor builds the controls and leaves the poll timer stopped;
 * StartUp then binds the library, opens the link, reads the versions and adds the jog buttons. The
 * firmware version sets kind_, which decides whether PollInputs also reads the servo values. The
 * detection button starts and stops the polling, and closing the window ends both the polling and
 * the link.
 */
#include "tools/Kmx40Ver/CVersionTestDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "platform/ui/AboutEntry.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "tools/Kmx40Ver/CUsbVersionReader.h"
#include "tools/Kmx40Ver/ControllerText.h"

namespace kmx40ver {

namespace {

constexpr int kPort = 1;
constexpr int kBaudRate = 115200;
constexpr int kPollMilliseconds = 100;
// The controller needs this long after its initialisation before it answers version requests.
constexpr uint32_t kSettleMilliseconds = 500;

// The bit is the position of the input in the word that get_input fills.
struct InputBit {
    const char* caption;
    int bit;
};
constexpr InputBit kInputs[] = {{"IN1", 0},   {"IN2", 1},   {"IN3", 2},   {"OR2", 16},  {"EL2+", 17}, {"EL2-", 18},
                                {"ORG3", 21}, {"EL3+", 22}, {"EL3-", 23}, {"ORG4", 26}, {"EL4+", 27}, {"EL4-", 28}};
// In the order of the values from get_servo_watch: field i shows value i.
constexpr const char* kServoCaptions[] = {"Y Enc", "X Enc", "Y Pul", "X Pul", "Y Err+", "X Err+", "Y Err-", "X Err-"};

// The text is a number for Text; the code goes to control_func when the button is clicked.
struct CommandButton {
    int text;
    int code;
};
constexpr CommandButton kCommands[] = {{6013, 7}, {6014, 15}, {6015, 1}, {6016, 16}};

QString Text(int number) { return QString::fromStdString(kmxtext::ControllerText(number, true)); }

}  // namespace

// Decides by the top byte, and for 4 also by the second: 0x04020000 gives text 4016 and kind 3. A
// top byte above 6, or 4 followed by 3 or more, has no entry and gives nullopt.
std::optional<ControllerKind> KindOfFirmware(unsigned version) {
    const unsigned top = version >> 24;
    const unsigned next = (version >> 16) & 0xFF;
    if (top < 4) return ControllerKind{4006, 0};
    if (top == 6) return ControllerKind{4015, 4};
    if (top == 5) return ControllerKind{4014, 2};
    if (top == 4 && next <= 1) return ControllerKind{4012, 1};
    if (top == 4 && next == 2) return ControllerKind{4016, 3};
    return std::nullopt;
}

QString VersionText(unsigned version) {
    return QString::asprintf(" %u.%u.%u.%u", version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                             version & 0xFF);
}

CVersionTestDlg::CVersionTestDlg(QWidget* parent, std::filesystem::path libraryFolder)
    : QDialog(parent), libraryFolder_(std::move(libraryFolder)) {
    setWindowTitle("User Testing...");
    CreateControls();
    timer_.setInterval(kPollMilliseconds);
    // Only connected here; polling begins when ToggleDetection starts the timer.
    connect(&timer_, &QTimer::timeout, this, [this] { PollInputs(); });
}

CVersionTestDlg::~CVersionTestDlg() { timer_.stop(); }

void CVersionTestDlg::CreateControls() {
    auto* layout = new QGridLayout(this);
    const auto group = [this, layout](int row, int column) {
        auto* box = new QGroupBox(this);
        // SetCaptions titles the groups by their position in this list, so the order of the group
        // calls below must match its table of texts.
        groups_.push_back(box);
        layout->addWidget(box, row, column);
        return box;
    };
    QGroupBox* versions = group(0, 0);
    auto* versionLayout = new QVBoxLayout(versions);
    // The loop variable refers to the array element, so each new label is stored in lines_ as it
    // is added, in the order of the Line values.
    for (QLabel*& line : lines_) versionLayout->addWidget(line = new QLabel(versions));

    QGroupBox* inputs = group(0, 1);
    auto* inputLayout = new QGridLayout(inputs);
    for (const InputBit& input : kInputs) {
        auto* box = new QCheckBox(QString::fromLatin1(input.caption), inputs);
        box->setObjectName(box->text());
        // The cell follows from the number of boxes made so far, three to a row: "EL2+" comes
        // after four others and lands in row 1, column 1. The box must be appended after this, not
        // before.
        inputLayout->addWidget(box, static_cast<int>(inputBoxes_.size()) / 3, static_cast<int>(inputBoxes_.size()) % 3);
        inputBoxes_.push_back(box);
    }
    QGroupBox* outputs = group(1, 1);
    auto* outputLayout = new QHBoxLayout(outputs);
    for (int output = 0; output < 4; ++output) {
        auto* box = new QCheckBox(QString("OUT%1").arg(output + 1), outputs);
        box->setObjectName(box->text());
        // The output number is copied into the handler and counts from 0, so OUT1 sends 0.
        connect(box, &QCheckBox::toggled, this, [this, output](bool on) { SendOutput(output, on); });
        outputLayout->addWidget(box);
        outputBoxes_.push_back(box);
    }
    // Servo gains: shown, never enabled.
    QGroupBox* servoParams = group(2, 1);
    servoParams->setEnabled(false);
    auto* readParams = new QPushButton(servoParams);
    readParams->setObjectName("ReadParams");
    (new QHBoxLayout(servoParams))->addWidget(readParams);

    QGroupBox* closedLoop = group(1, 0);
    auto* loopLayout = new QGridLayout(closedLoop);
    for (const char* caption : kServoCaptions) {
        const int at = static_cast<int>(servoFields_.size());
        // Two label and field pairs to a row: "X Err+" is at 5, so its label goes to row 2, column
        // 2 and its field to column 3.
        loopLayout->addWidget(new QLabel(QString::fromLatin1(caption), closedLoop), at / 2, (at % 2) * 2);
        auto* field = new QLineEdit(closedLoop);
        field->setObjectName(QString::fromLatin1(caption));
        field->setEnabled(false);
        loopLayout->addWidget(field, at / 2, (at % 2) * 2 + 1);
        servoFields_.push_back(field);
    }

    motionGroup_ = group(2, 0);
    auto* motionLayout = new QGridLayout(motionGroup_);
    for (const CommandButton& command : kCommands) {
        auto* button = new QPushButton(motionGroup_);
        // The code is copied because the loop variable is gone by the time of a click. The binder
        // is looked at only then, so the buttons can be made before StartUp binds the library.
        connect(button, &QPushButton::clicked, this, [this, code = command.code] {
            if (binder_.control_func) binder_.control_func(code);
        });
        motionLayout->addWidget(button, 0, static_cast<int>(commandButtons_.size()));
        commandButtons_.push_back(button);
    }

    detectButton_ = new QPushButton(this);
    detectButton_->setObjectName("AutoDetect");
    connect(detectButton_, &QPushButton::clicked, this, [this] { ToggleDetection(); });
    layout->addWidget(detectButton_, 3, 0);
    closeButton_ = new QPushButton(QString::fromUtf8("关闭"), this);
    closeButton_->setObjectName("Close");
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(closeButton_, 3, 1);
}

QString CVersionTestDlg::LineText(Line line) const { return lines_[line]->text(); }

// The jog buttons need no disabling, since StartUp returns on this path before making them.
void CVersionTestDlg::ShowLibraryMissing() {
    // Nothing that would call the library can be used.
    for (QPushButton* button : commandButtons_) button->setEnabled(false);
    for (QCheckBox* box : outputBoxes_) box->setEnabled(false);
    detectButton_->setEnabled(false);
    lines_[kTypeLine]->setText(Text(3000));
    MessageBox(this, QString::fromStdString(binder_.Failure()), Text(3000), MB_OK | MB_ICONERROR);
}

// Each way out calls SetCaptions, because most controls are created without text. The order of the
// steps matters: bind, open the link, initialise, wait, and only then ask for versions.
void CVersionTestDlg::StartUp() {
    ui::AddAboutEntry(*this, QString::fromUtf8("关于 Kmx40Ver(&A)..."), "Kmx40Ver", "1.0");
    if (binder_.Bind(libraryFolder_) != 0) {
        ShowLibraryMissing();
        SetCaptions();
        return;
    }
    if (binder_.set_comm) binder_.set_comm(0);
    if (binder_.open_link) binder_.open_link(kPort, kBaudRate);
    if (binder_.init_board() != 0) {
        lines_[kTypeLine]->setText(Text(3000));
        // The link was opened before the initialisation failed, so it is closed again here.
        if (binder_.close_link) binder_.close_link(kPort);
        SetCaptions();
        return;
    }
    win::Sleep(kSettleMilliseconds);
    ReadVersions();
    // The library's link is closed while the USB reader opens the device itself, and opened again
    // below for the tests.
    if (binder_.close_link) binder_.close_link(kPort);
    const UsbVersions usb = CUsbVersionReader().Read();
    lines_[kUsbFirmwareLine]->setText(Text(3005) + usb.firmware);
    lines_[kUsbDriverLine]->setText(Text(3006) + usb.driver);
    setWindowTitle(Text(4007));
    if (binder_.open_link) binder_.open_link(kPort, kBaudRate);
    CreateJogButtons();
    SetCaptions();
}

void CVersionTestDlg::ReadVersions() {
    closeButton_->setText(Text(1));
    // An entry the library lacks leaves its line with the label alone.
    const auto line = [this](Line which, int label, unsigned (*entry)()) {
        lines_[which]->setText(Text(label) + (entry ? VersionText(entry()) : QString()));
    };
    line(kLibraryLine, 3002, binder_.get_lib_ver);
    line(kFirmwareLine, 3003, binder_.get_board_ver);
    line(kHardwareLine, 3004, binder_.get_hdw_ver);
    if (!binder_.get_board_ver) return;
    // An unknown version leaves both the type line and kind_ as they were.
    if (const std::optional<ControllerKind> named = KindOfFirmware(binder_.get_board_ver())) {
        lines_[kTypeLine]->setText(Text(named->text));
        kind_ = named->kind;
    }
}

void CVersionTestDlg::CreateJogButtons() {
    // The cast relies on CreateControls giving this group a QGridLayout; another layout there
    // would still compile here.
    auto* motionLayout = static_cast<QGridLayout*>(motionGroup_->layout());
    for (int kind = 1; kind <= 6; ++kind) {
        auto* button = new CJogButton(kind, motionGroup_, libraryFolder_);
        // Row 0 holds the command buttons, so the jog buttons fill rows 1 and 2: kind 5 goes to
        // row 2, column 1.
        motionLayout->addWidget(button, 1 + (kind - 1) / 3, (kind - 1) % 3);
        button->show();
        jogButtons_.push_back(button);
    }
}

void CVersionTestDlg::SetCaptions() {
    // Groups: versions, inputs, outputs, servo gains, closed loop, motion.
    const int groupTexts[] = {6009, 6003, 6004, 6005, 6006, 6010};
    for (std::size_t i = 0; i < groups_.size(); ++i) groups_[i]->setTitle(Text(groupTexts[i]));
    for (std::size_t i = 0; i < commandButtons_.size(); ++i) commandButtons_[i]->setText(Text(kCommands[i].text));
    // Text 6001 stands while polling runs and 6002 while it is stopped, the same pair
    // ToggleDetection sets.
    detectButton_->setText(Text(timer_.isActive() ? 6001 : 6002));
    if (auto* readParams = findChild<QPushButton*>("ReadParams")) readParams->setText(Text(6012));
}

void CVersionTestDlg::ToggleDetection() {
    if (timer_.isActive()) {
        timer_.stop();
        detectButton_->setText(Text(6002));
    } else {
        timer_.start();
        detectButton_->setText(Text(6001));
    }
}

void CVersionTestDlg::SendOutput(int output, bool on) {
    if (Monitored() && binder_.set_output) binder_.set_output(output, on ? 1 : 0);
}

void CVersionTestDlg::PollInputs() {
    if (!Monitored()) return;
    if (binder_.get_input) {
        unsigned word = 0;
        binder_.get_input(&word);
        // Each box takes its own bit: a word of 0x00020000 has only bit 17 set and checks "EL2+"
        // alone. A box clicked by hand is put back by the next poll.
        for (std::size_t i = 0; i < inputBoxes_.size(); ++i) inputBoxes_[i]->setChecked((word >> kInputs[i].bit) & 1u);
    }
    // Only kind 4, which KindOfFirmware gives for a top byte of 6, has its servo values read;
    // otherwise the fields keep their text.
    if (kind_ != 4 || !binder_.get_servo_watch) return;
    double values[8] = {};
    binder_.get_servo_watch(values);
    for (std::size_t i = 0; i < servoFields_.size(); ++i) {
        // Fractions are cut towards zero, not rounded: 12.9 shows 12 and -3.7 shows -3.
        const long whole = static_cast<long>(std::trunc(values[i]));
        servoFields_[i]->setText(i < 4 ? QString::asprintf("%ld", whole)
                                       : QString::asprintf("%d", static_cast<int>(whole)));
    }
}

void CVersionTestDlg::closeEvent(QCloseEvent* event) {
    if (binder_.close_link) binder_.close_link(kPort);
    // The dialog object can outlive its window, and a running timer would go on polling over the
    // closed link.
    timer_.stop();
    QDialog::closeEvent(event);
}

}  // namespace kmx40ver
