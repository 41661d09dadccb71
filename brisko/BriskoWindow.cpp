/*
 * Lays out a window of fixed size and carries one picture from opening through dithering and line
 * generation to a saved file. The steps share picture_ and generation_: opening replaces the
 * picture, converting changes it in place, generating reads it, and saving writes the last
 * generation. The texts for spot size, width and height are coupled through their change signals,
 * so one edit runs several handlers nested in each other. Numbers stay text in the fields and are
 * parsed on each use, with a message for the first bad one.
 */
#include "brisko/BriskoWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

#include "brisko/DecimalText.h"
#include "brisko/Dither.h"
#include "brisko/PatternStrip.h"
#include "brisko/TapFile.h"
#include "brisko/WorkingPicture.h"
#include "platform/ui/ModalRunner.h"

namespace brisko {

namespace {

const QString kCaption = QStringLiteral("Brisko");
// The picture area's bottom edge lies this far below the top of the client area.
constexpr int kPictureBottom = 680;
constexpr int kPictureLeft = 10;
// The column of the controls, right of the widest picture.
constexpr int kPanelLeft = 680;
constexpr int kFieldLeft = 860;
constexpr int kRowHeight = 30;

// The source pixels lie as blue, green, red and the QImage wants red, green, blue, so the outer
// bytes swap. Each row is fetched anew because QImage pads its scan lines to four bytes: a row
// three pixels wide holds 9 bytes and takes 12.
QImage ToQImage(const image::Image& picture) {
    QImage shown(picture.width(), picture.height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint8_t* from = picture.row(y);
        uchar* to = shown.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return shown;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The order matters: SetPicture writes to labels that CreateControls makes, and the signals are
// connected last, so nothing done during the setup reaches the coupled handlers.
BriskoWindow::BriskoWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(kCaption);
    setFixedSize(1000, 700);
    CreateControls();
    SetPicture(MakeSamplePicture());
    ConnectControls();
}

QLabel* BriskoWindow::AddLabel(const QString& text, int x, int y, int width) {
    auto* label = new QLabel(text, this);
    label->setGeometry(x, y, width, 24);
    return label;
}

QLineEdit* BriskoWindow::AddField(const char* name, const char* text, int x, int y) {
    auto* field = new QLineEdit(QString::fromUtf8(text), this);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(x, y, 80, 24);
    return field;
}

void BriskoWindow::CreateControls() {
    picture1_ = new QLabel(this);
    picture1_->setObjectName("Picture1");
    picDither_ = new QLabel(this);
    picDither_->setObjectName("PicDither");
    picDither_->setGeometry(kPanelLeft, 10, kTileCount * kTileSize, kTileSize);
    picDither_->setPixmap(QPixmap::fromImage(ToQImage(MakePatternStrip())));

    const auto button = [this](const char* name, const char* text, int y, int width) {
        auto* made = new QPushButton(QString::fromUtf8(text), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setGeometry(kPanelLeft, y, width, 28);
        return made;
    };
    command3_ = button("Command3", "Kép megnyitás", 36, 200);
    cmdDither_ = button("CmdDither", "Színes kép konvertálása 2 bit-tesé.", 70, 300);
    lblProg_ = AddLabel("0%", kPanelLeft, 102);
    lblProg_->setObjectName("LblProg");

    // The radio buttons are children of the group box: their coordinates count from its corner,
    // and Qt keeps them exclusive, so only option1_ has to be read later.
    auto* frame = new QGroupBox(QString::fromUtf8("Megmunkálandó szín"), this);
    frame->setObjectName("Frame1");
    frame->setGeometry(kPanelLeft, 130, 200, 76);
    option1_ = new QRadioButton(QString::fromUtf8("Fekete"), frame);
    option1_->setObjectName("Option1");
    option1_->setGeometry(10, 22, 180, 22);
    option1_->setChecked(true);
    option2_ = new QRadioButton(QString::fromUtf8("Fehér"), frame);
    option2_->setObjectName("Option2");
    option2_->setGeometry(10, 46, 180, 22);

    // From here y is the running top of the rows: 214 for the direction, 244 for a caption, 274 to
    // 484 for the eight fields, 514 and 544 for the pixel sizes. One more row would push the last
    // of them to 574, into the button at 576.
    int y = 214;
    AddLabel(QString::fromUtf8("Haladás iránya"), kPanelLeft, y);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName("Combo1");
    combo1_->setEditable(true);
    combo1_->addItems({"X", "Y"});
    combo1_->setCurrentText("X");
    combo1_->setGeometry(kFieldLeft, y, 80, 24);

    // Width and height show the same label beside their fields, so a row has a second name with X
    // or Y for messages that must tell them apart.
    struct FieldRow {
        NumberField* field;
        const char* name;
        const char* text;
        const char* label;  // shown beside the field
        const char* named;  // the field's name in messages
        const char* unit;
    };
    // The starting texts agree with each other: 192 / 0.3 = 640 and 144 / 0.3 = 480, the pixel
    // sizes first put in the labels below.
    const FieldRow rows[] = {
        {&laser_, "laser", "0.3", "Pixelek közti távolság", "Pixelek közti távolság", "mm"},
        {&xx_, "xx", "192", "Gravírozási méret", "Gravírozási méret X", "mm"},
        {&yy_, "yy", "144", "Gravírozási méret", "Gravírozási méret Y", "mm"},
        {&kepox_, "kepox", "0", "Kezdőpozicíó X", "Kezdőpozicíó X", "mm"},
        {&kepoy_, "kepoy", "0", "Kezdőpozicíó Y", "Kezdőpozicíó Y", "mm"},
        {&zmax_, "zmax", "0", "Z max.", "Z max.", "mm"},
        {&zmin_, "zmin", "-1", "Z min.", "Z min.", "mm"},
        {&feed_, "feed", "2000", "Sebesség", "Sebesség", "mm/min"},
    };
    y += kRowHeight;
    AddLabel(QString::fromUtf8("Laser átmérő"), kPanelLeft, y);
    // NumberField keeps the bare pointer row.named. It points to a string literal, so it stays
    // valid after this local table is gone.
    for (const FieldRow& row : rows) {
        y += kRowHeight;
        AddLabel(QString::fromUtf8(row.label), kPanelLeft, y);
        *row.field = NumberField{AddField(row.name, row.text, kFieldLeft, y), row.named};
        AddLabel(QString::fromUtf8(row.unit), kFieldLeft + 86, y, 60);
    }
    y += kRowHeight;
    szel_ = AddLabel("640", kFieldLeft, y, 80);
    szel_->setObjectName("szel");
    AddLabel("pixel", kFieldLeft + 86, y, 60);
    y += kRowHeight;
    mag_ = AddLabel("480", kFieldLeft, y, 80);
    mag_->setObjectName("mag");
    AddLabel("pixel", kFieldLeft + 86, y, 60);

    cmdBrightness_ = button("CmdBrightness", "G-Code generálás", 576, 200);
    AddLabel(QString::fromUtf8("Sorok száma"), kPanelLeft, 610);
    label6_ = AddLabel("0", kFieldLeft, 610, 120);
    label6_->setObjectName("Label6");
    command1_ = button("Command1", "G-code mentés", 642, 200);
}

// textChanged also fires when the program sets a text, unlike textEdited. The coupled fields
// depend on that: a handler that sets one field starts the handler of that field.
void BriskoWindow::ConnectControls() {
    connect(command3_, &QPushButton::clicked, this, [this] { OpenPicture(); });
    connect(cmdDither_, &QPushButton::clicked, this, [this] { ConvertPicture(); });
    connect(cmdBrightness_, &QPushButton::clicked, this, [this] { GenerateLines(); });
    connect(command1_, &QPushButton::clicked, this, [this] { SaveLines(); });
    connect(laser_.edit, &QLineEdit::textChanged, this, [this] { OnLaserChanged(); });
    connect(xx_.edit, &QLineEdit::textChanged, this, [this] { OnWidthChanged(); });
    connect(yy_.edit, &QLineEdit::textChanged, this, [this] { OnHeightChanged(); });
}

// repaint draws at once instead of waiting for the event loop, which doesn't run while a button's
// handler is still working.
void BriskoWindow::ShowPicture() {
    picture1_->setPixmap(QPixmap::fromImage(ToQImage(picture_)));
    picture1_->repaint();
}

// The bottom edge stays fixed and the top moves with the height: a picture 480 pixels high starts
// at 680 - 480 = 200.
void BriskoWindow::SetPicture(image::Image picture) {
    picture_ = std::move(picture);
    picture1_->setGeometry(kPictureLeft, kPictureBottom - picture_.height(), picture_.width(), picture_.height());
    ShowPicture();
    szel_->setText(QString::number(picture_.width()));
    mag_->setText(QString::number(picture_.height()));
}

void BriskoWindow::Message(const QString& text) { MessageBox(this, text, kCaption, MB_OK); }

// Returns an empty string when the dialog is cancelled, which both callers take as no file chosen.
QString BriskoWindow::AskFile(bool save) {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(QCoreApplication::applicationDirPath());
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter("Tap (*.tap)");
        // The file is written under the name shown afterwards, so the suffix goes on in the dialog.
        dialog.setDefaultSuffix("tap");
        dialog.selectFile("laser.tap");
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {"All image files (*.bmp *.jpg *.BMP *.JPG)", "BMP files (*.bmp *.BMP)", "JPEG files (*.jpg *.JPG)"});
    }
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void BriskoWindow::OpenPicture() {
    const QString file = AskFile(false);
    // A cancelled dialog is turned into an error result, so that it shares the message of a file
    // that can't be loaded. In both cases the current picture stays.
    image::Result<image::Image> loaded =
        file.isEmpty() ? image::Result<image::Image>(image::MakeError(image::ErrorKind::FileError, "cancelled"))
                       : LoadWorkingPicture(file.toStdString());
    if (!loaded) return Message(QString::fromUtf8("Nincs új kép megnyitva!"));
    image::Image picture = std::move(loaded).value();
    // The cuts follow one another, the width working on the picture already cut in height. A
    // picture too large both ways therefore brings two messages.
    if (picture.height() > kMaxPictureHeight) {
        Message(QString::fromUtf8("Tul magas a kép! Max. 550pixel."));
        picture = CutPicture(picture, picture.width(), kMaxPictureHeight);
    }
    if (picture.width() > kMaxPictureWidth) {
        Message(QString::fromUtf8("Tul szélles a kép! Max. 650pixel."));
        picture = CutPicture(picture, kMaxPictureWidth, picture.height());
    }
    SetPicture(std::move(picture));
    // A new picture keeps the spot size and gets its width from it: 400 pixels at 0.3 give
    // 120.000. A spot text that is no number leaves the width as it was.
    if (!laser_.edit->text().isEmpty()) {
        if (const std::optional<double> laser = ReadDecimal(laser_.edit->text().toStdString()))
            SetFieldText(xx_.edit, Text(FormatFixed(picture_.width() * *laser, 3)));
    }
}

// Dithers picture_ itself, so a later generation works on the converted pixels and the colours
// return only by opening the file again. The progress label is repainted by hand because the
// window handles no events meanwhile.
void BriskoWindow::ConvertPicture() {
    const int width = picture_.width();
    const int height = picture_.height();
    DitherPicture(picture_, [&](int y) {
        lblProg_->setText(Text(DitherProgressText(y, width, height)));
        lblProg_->repaint();
    });
    ShowPicture();
}

void BriskoWindow::SetFieldText(QLineEdit* field, const QString& text) {
    // The same text raises no change, which is where a cascade of coupled fields ends.
    if (field->text() != text) field->setText(text);
}

// Sets only the width; its handler sets the height and writes the spot back. With 640 x 480
// pixels, 0.25 gives 160.000, then 120.000, and the spot's own text becomes 0.250. Text that is no
// number, such as an emptied field, changes nothing.
void BriskoWindow::OnLaserChanged() {
    const std::optional<double> laser = ReadDecimal(laser_.edit->text().toStdString());
    if (!laser) return;
    SetFieldText(xx_.edit, Text(FormatFixed(picture_.width() * *laser, 3)));
}

void BriskoWindow::OnWidthChanged() {
    const std::optional<double> width = ReadDecimal(xx_.edit->text().toStdString());
    if (!width) return;
    SetFieldText(yy_.edit, Text(FormatFixed(*width / picture_.width() * picture_.height(), 3)));
    SetFieldText(laser_.edit, Text(FormatFixed(*width / picture_.width(), 3)));
}

void BriskoWindow::OnHeightChanged() {
    const std::optional<double> height = ReadDecimal(yy_.edit->text().toStdString());
    if (!height) return;
    SetFieldText(xx_.edit, Text(FormatFixed(*height / picture_.height() * picture_.width(), 3)));
    SetFieldText(laser_.edit, Text(FormatFixed(*height / picture_.height(), 3)));
}

// Reports the bad field itself, so callers just stop on an empty result and show nothing more.
std::optional<double> BriskoWindow::NumberOf(const NumberField& field) {
    const std::optional<double> value = ReadDecimal(field.edit->text().toStdString());
    if (!value) Message(QString::fromUtf8("Hibás szám: ") + QString::fromUtf8(field.label));
    return value;
}

// Two things can fail here: the text is no number, already reported by NumberOf, or the rounded
// value lies outside the range of RoundStartPosition, reported below.
std::optional<int> BriskoWindow::StartPositionOf(const NumberField& field) {
    const std::optional<double> value = NumberOf(field);
    if (!value) return std::nullopt;
    const std::optional<int> start = RoundStartPosition(*value);
    if (!start) Message(QString::fromUtf8("Hibás szám: ") + QString::fromUtf8(field.label));
    return start;
}

// Checks the fields from top to bottom and stops at the first bad one, so one message appears at a
// time. settings is written only after all checks have passed.
bool BriskoWindow::ReadSettings(GenerationSettings& settings) {
    const std::optional<double> laser = NumberOf(laser_);
    if (!laser) return false;
    // A spot so wide that the far edge's coordinate is no finite number is no size either.
    if (!std::isfinite(*laser * std::max(picture_.width(), picture_.height()))) {
        Message(QString::fromUtf8("Hibás szám: ") + QString::fromUtf8(laser_.label));
        return false;
    }
    // Width and height must be numbers but aren't passed on: the settings carry the spot size, not
    // the engraving size.
    if (!NumberOf(xx_) || !NumberOf(yy_)) return false;
    const std::optional<int> startX = StartPositionOf(kepox_);
    if (!startX) return false;
    const std::optional<int> startY = StartPositionOf(kepoy_);
    if (!startY || !NumberOf(zmax_) || !NumberOf(zmin_) || !NumberOf(feed_)) return false;
    // The box is editable, so this can be any typed text and not just X or Y.
    settings.direction = combo1_->currentText().toStdString();
    settings.engraveBlack = option1_->isChecked();
    settings.laser = *laser;
    settings.startX = *startX;
    settings.startY = *startY;
    // The Z heights go on as typed, not as parsed numbers, so their digits aren't reformatted
    // here.
    settings.zmax = zmax_.edit->text().toStdString();
    settings.zmin = zmin_.edit->text().toStdString();
    return true;
}

// A bad field returns before anything is touched, which leaves the last generation and its count
// in place.
void BriskoWindow::GenerateLines() {
    GenerationSettings settings;
    if (!ReadSettings(settings)) return;
    label6_->setText("0");
    label6_->repaint();
    generation_ = Generation::Run(picture_, settings, [this](std::int64_t counter) {
        label6_->setText(QString::number(counter));
        label6_->repaint();
    });
    // Sets the final count whatever the last progress call reported.
    label6_->setText(QString::number(generation_.Counter()));
}

void BriskoWindow::SaveLines() {
    // What goes into the file as typed is checked again: the fields may have changed since.
    if (!NumberOf(zmax_) || !NumberOf(zmin_) || !NumberOf(feed_)) return;
    const QString failed = QString::fromUtf8("Kiléptél! Nincs mentve a G-Code!");
    const QString file = AskFile(true);
    if (file.isEmpty()) return Message(failed);
    Message(file);
    // The lines come from the last generation, but the feed is read from its field now, so a
    // changed feed needs no new generation. A failed write shows the same message as a cancelled
    // dialog.
    if (!SaveTapFile(file.toStdString(), generation_, feed_.edit->text().toStdString())) Message(failed);
}

}  // namespace brisko
