#pragma once
// The loader's main window ("PellowFile"): the servo drive and loop parameters, the machine
// settings behind "☆☆☆", "Load" and its status line; the window's menu ends in the About entry. Start-up opens the link
// and reads "sysparam.ini" from the data folder, or creates it with the defaults; closing writes it back in full, but
// only when this run read or created it.
#include <QDialog>
#include <QLabel>

#include <filesystem>

#include "tools/Pellow/ParamFields.h"
#include "tools/Pellow/SysParams.h"

namespace pellow {

// The entry of the window's menu that opens the About box.
inline constexpr const char* kAboutEntry = "关于 Pellow(&A)...";

class CSysParamDlg : public QDialog {
public:
    // `folder` is the program's data folder; empty when its path could not be taken.
    explicit CSysParamDlg(std::filesystem::path folder, QWidget* parent = nullptr);
    ~CSysParamDlg() override;

    // Link, board, then the parameter file; false when it ended early.
    bool StartUp();
    void OpenMachineSettings();
    void Load();
    void ShowAbout();
    // Writes the parameter file when this run read or created it.
    void SaveOnExit();

    const SysParams& Params() const { return params_; }
    const ParamFields& Fields() const { return fields_; }
    QString Status() const { return status_->text(); }

    void done(int result) override;

private:
    void AddAboutEntry();
    void ReadOrCreateFile();
    bool TakeFields();

    std::filesystem::path folder_;
    SysParams params_;
    ParamFields fields_;
    QLabel* status_;
    bool fileHeld_ = false;  // this run read or created the file
    bool saved_ = false;
};

// The messages about the parameter file in the system's language.
std::string OpenFileFailedMessage(const std::filesystem::path& file);
std::string CreateFileFailedMessage(const std::filesystem::path& file);

}  // namespace pellow
