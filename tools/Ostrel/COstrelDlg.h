#pragma once
// The version check tool's dialog: for the selected card type it reads the version of the
// controller library installed beside the program and the controller's firmware, hardware and
// serial number, warns when library and firmware do not belong together, and on request puts the
// library build of the firmware in place (LibraryMatch.h). Controls carry their numbers as object
// names ("1002" the card type list, "1003" Version Check, "1004" Auto Match, "1005" to "1008"
// the numbers, "1009" the status). Messages go through the modal door.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "tools/Ostrel/CBoardExchange.h"
#include "tools/Ostrel/CPciBoard.h"
#include "tools/Ostrel/LibraryMatch.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrel {

class COstrelDlg : public QDialog {
public:
    // `programFolder` empty: the folder of the running program.
    explicit COstrelDlg(QWidget* parent = nullptr, std::filesystem::path programFolder = {});

    // The folder of the program that `link` names; empty, after the system-error message, when
    // the link cannot be read.
    std::filesystem::path ProgramFolderOf(const std::filesystem::path& link);

    void VersionCheck();
    void AutoMatch();

    uint32_t LibraryVersion() const { return library_; }
    uint32_t FirmwareVersion() const { return firmware_; }
    uint32_t HardwareVersion() const { return hardware_; }
    uint32_t SerialNumber() const { return serial_; }

private:
    void CreateControls();
    CardType SelectedType() const;
    QString Text(const char* chinese, const char* english) const;
    void Message(const QString& text, const QString& caption, unsigned icon);
    void Busy(const QString& status);
    void Done();
    bool OpenBoard(CardType type);
    // The message of a library that could not be loaded, naming the file looked for.
    void LibraryMissing(CardType type, const std::filesystem::path& file);
    bool ReadLibraryVersion(CardType type);
    bool ReadUsbVersions();
    bool ReadBoardInformation(CardType type);
    void ShowVersions();

    std::filesystem::path programFolder_;
    bool chinese_ = false;
    uint32_t library_ = 0, firmware_ = 0, hardware_ = 0, serial_ = 0;
    // The card type of the last check that read a firmware version, in this run.
    std::optional<CardType> checkedType_;
    CPciBoard board_;
    CBoardExchange exchange_{board_};
    QComboBox* cardType_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* match_ = nullptr;
    QPushButton* quit_ = nullptr;
    QLineEdit* fields_[4] = {};
    QLabel* status_ = nullptr;
};

}  // namespace ostrel
