#pragma once
// The open dialog for drill and route files: the preview dialog with the panel of template 226,
// whose settings (unit, zero structure, absolute or relative coordinates, integer and decimal
// digits) are the ones the drill reader interprets coordinates by. Every change is written to the
// settings at once and the selected file is read and drawn again; a label shows the drawing's size.
#include <QString>

#include "commands/formats/FilePreviewDlg.h"

class QSpinBox;

namespace kestrix {

class CDrillFilePreviewDlg : public CFilePreviewDlg {
public:
    static constexpr int kTemplate = 226;
    static constexpr int kPreviewBox = 330;
    static constexpr int kPreviewArea = 332;
    static constexpr int kMillimetre = 339;
    static constexpr int kInch = 337;
    static constexpr int kFormer = 343;
    static constexpr int kBack = 345;
    static constexpr int kAbsolute = 353;
    static constexpr int kRelative = 351;
    static constexpr int kIntegerEdit = 357;
    static constexpr int kDecimalEdit = 363;
    static constexpr int kSizeLabel = 369;
    static constexpr const char* kSection = "FileFormatCfg_PCB";

    CDrillFilePreviewDlg(bool openFile, const QString& defaultExtension, const QString& fileName, uint32_t flags,
                         const QString& filter, QWidget* parent = nullptr);

    // Reads only while exactly one file is selected; the path read is kept even when reading
    // fails, so that a bad file is not tried again until the selection or a setting changes.
    void RefreshPreview(const QString& path) override;
    // Clicks a radio button of the panel, as the operator would.
    void Click(int control);
    // Sets the digit counts, as typing into the two fields would.
    void SetDigits(int integerDigits, int decimalDigits);
    QString SizeText() const;

    int coordType = 0;
    int unitType = 0;
    int coordinateFormat = 0;
    int integerNum = 3;
    int decimalNum = 3;

private:
    void ReadSettings();
    void ShowSettings();
    void SettingChanged(const char* key, int value);

    QSpinBox* integerSpin_ = nullptr;
    QSpinBox* decimalSpin_ = nullptr;
    QString shownPath_;
};

}  // namespace kestrix
