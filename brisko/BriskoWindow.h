#pragma once
// The program's one window: the picture area, the pattern strip, the fields of the engraving and
// the four buttons (open, convert, generate, save). Controls carry their names as object names
// ("Picture1", "laser", "Label6", ...). Every message box and file dialog goes through the modal
// door (platform/ui/ModalRunner.h).
#include <QString>
#include <QWidget>

#include "brisko/Generation.h"
#include "platform/image/Image.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace brisko {

class BriskoWindow : public QWidget {
public:
    explicit BriskoWindow(QWidget* parent = nullptr);

    // The handlers of the buttons.
    void OpenPicture();
    void ConvertPicture();
    void GenerateLines();
    void SaveLines();

    const image::Image& Picture() const { return picture_; }
    const Generation& LastGeneration() const { return generation_; }

private:
    struct NumberField {
        QLineEdit* edit;
        const char* label;  // named in the message of a text that is no number
    };

    void CreateControls();
    QLineEdit* AddField(const char* name, const char* text, int x, int y);
    QLabel* AddLabel(const QString& text, int x, int y, int width = 160);
    void ConnectControls();
    void ShowPicture();
    void SetPicture(image::Image picture);

    // Coupled sizes: when laser, xx or yy changes to a number, the others follow ("0.000").
    void OnLaserChanged();
    void OnWidthChanged();
    void OnHeightChanged();
    static void SetFieldText(QLineEdit* field, const QString& text);

    // The value of a field, or a message naming it and nothing.
    std::optional<double> NumberOf(const NumberField& field);
    std::optional<int> StartPositionOf(const NumberField& field);
    bool ReadSettings(GenerationSettings& settings);
    QString AskFile(bool save);
    void Message(const QString& text);

    image::Image picture_;
    Generation generation_;

    QLabel* picture1_ = nullptr;
    QLabel* picDither_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* cmdDither_ = nullptr;
    QPushButton* cmdBrightness_ = nullptr;
    QPushButton* command1_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QComboBox* combo1_ = nullptr;
    NumberField laser_{}, xx_{}, yy_{}, kepox_{}, kepoy_{}, zmax_{}, zmin_{}, feed_{};
    QLabel* szel_ = nullptr;
    QLabel* mag_ = nullptr;
    QLabel* lblProg_ = nullptr;
    QLabel* label6_ = nullptr;
};

}  // namespace brisko
