/*
 * Runs the main window around one parameter set, params_. StartUp has to follow construction: it
 * opens the link, initialises the board and then reads the parameter file or creates it with
 * defaults. After that, finishing an edit takes the fields into params_, the machine dialog
 * replaces params_ on OK, and Load hands it to the loader. Closing goes through done to
 * SaveOnExit, which the destructor also calls; fileHeld_ decides whether anything is written and
 * saved_ limits it to one attempt.
 */
#include "tools/Pellow/CSysParamDlg.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <span>

#include "platform/drivers/kmx50ls.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"
#include "tools/Pellow/CMachineSetDlg.h"
#include "tools/Pellow/CSysParamFile.h"
#include "tools/Pellow/SysetLoad.h"

namespace pellow {
namespace {

constexpr int kChinese = 2052;
constexpr const char* kIdleStatus = "..............................";

struct FieldRow {
    const char* label;
    const char* key;
};
constexpr FieldRow kServo[] = {{"编码器分辨率Y：", "YEncodeRate"},
                               {"伺服速度增益Y：", "YSpdIncrease"},
                               {"编码器分辨率X：", "XEncodeRate"},
                               {"伺服速度增益X：", "XSpdIncrease"}};
constexpr FieldRow kLoop[] = {{"X轴控制微分系数：", "XDiffCtrl"},  {"X轴控制积分系数：", "XIntegralCtrl"},
                              {"X轴控制比例系数：", "XScaleCtrl"}, {"X轴控制比例系数2：", "XScaleCtrlii"},
                              {"Y轴控制微分系数：", "YDiffCtrl"},  {"Y轴控制积分系数：", "YIntegralCtrl"},
                              {"Y轴控制比例系数：", "YScaleCtrl"}, {"Y轴控制比例系数2：", "YScaleCtrlii"}};
constexpr FieldRow kOther[] = {{"X轴零漂：", "XZero"},
                               {"Y轴零漂：", "YZero"},
                               {"X轴积分阀：", "XIntegralUpLev"},
                               {"Y轴积分阀：", "YIntegralUpLev"},
                               {"Y轴过调电压：", "DaLimY"},
                               {"X轴过调电压：", "DaLimX"}};
constexpr FieldRow kHiddenLists[] = {{"[Y电机方向]", "AxisDirY"},
                                     {"[X电机方向]", "AxisDirX"},
                                     {"[Y电机编码器逻辑]", "EncLogicY"},
                                     {"[X电机编码器逻辑]", "EncLogicX"}};

// Compares the whole language id, so a system with any other id gets the English messages.
bool Chinese() { return win::SystemLanguageId() == kChinese; }

}  // namespace

std::string OpenFileFailedMessage(const std::filesystem::path& file) {
    return Chinese() ? "打开配置文件" + file.filename().string() + "失败！系统将采用缺省值。"
                     : "Open config file " + file.string() + "failed! System will take default value.";
}

std::string CreateFileFailedMessage(const std::filesystem::path& file) {
    return Chinese() ? "创建配置文件" + file.string() + "失败！" : "Create config file " + file.string() + " Failed!";
}

CSysParamDlg::CSysParamDlg(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), status_(new QLabel(kIdleStatus)) {
    setWindowTitle(QStringLiteral("PellowFile"));
    auto* layout = new QVBoxLayout(this);
    // Adds a titled group of edit fields and returns its form, so that the hidden lists can be
    // added to the last one. Finishing an edit runs Take on the whole of fields_, not just on the
    // edited field.
    const auto group = [&](const QString& title, std::span<const FieldRow> rows) {
        auto* box = new QGroupBox(title);
        auto* form = new QFormLayout(box);
        for (const FieldRow& row : rows) {
            QLineEdit* field = fields_.AddField(*form, QString::fromUtf8(row.label), row.key);
            connect(field, &QLineEdit::editingFinished, this, [this] { TakeFields(); });
        }
        layout->addWidget(box);
        return form;
    };
    group(QStringLiteral("伺服驱动器参数设置"), kServo);
    group(QStringLiteral("PID参数设置"), kLoop);
    QFormLayout* other = group(QStringLiteral("其它设置"), kOther);
    for (const FieldRow& row : kHiddenLists) {
        QComboBox* list = fields_.AddList(*other, QString::fromUtf8(row.label), row.key,
                                          {QStringLiteral("负"), QStringLiteral("正")});
        other->setRowVisible(list, false);
    }
    auto* machine = new QGroupBox(QStringLiteral("机器设置"));
    auto* buttons = new QHBoxLayout(machine);
    auto* settings = new QPushButton(QStringLiteral("☆☆☆"));
    auto* load = new QPushButton(QStringLiteral("Load"));
    buttons->addWidget(settings);
    buttons->addWidget(load);
    layout->addWidget(machine);
    layout->addWidget(status_);
    connect(settings, &QPushButton::clicked, this, &CSysParamDlg::OpenMachineSettings);
    connect(load, &QPushButton::clicked, this, &CSysParamDlg::Load);
    AddAboutEntry();
    // Selects from the defaults, since no file has been read yet; StartUp repeats this and Show
    // with the file's values.
    for (const FieldRow& row : kHiddenLists) fields_.List(row.key)->setCurrentIndex(params_.Int(row.key));
    fields_.Show(params_);
}

CSysParamDlg::~CSysParamDlg() { SaveOnExit(); }

// The order matters: a failure at the link, the board or the folder returns before
// ReadOrCreateFile, so fileHeld_ stays false and nothing is saved on exit. The two driver calls
// count as successful when they return 0.
bool CSysParamDlg::StartUp() {
    Kmx50_set_comm(0);
    if (Kmx50_open_link(1, 115200) != 0) {
        ShowParamMessage(this, "创建串口通讯失败!重新启动软件!");
        return false;
    }
    if (Kmx50_init_board() != 0) {
        ShowParamMessage(this, "板卡初始化失败!");
        return false;
    }
    if (folder_.empty()) {
        ShowParamMessage(this, "取系统参数文件路径出错!");
        return false;
    }
    ReadOrCreateFile();
    for (const FieldRow& row : kHiddenLists) {
        // The lists have two items; a stored value other than 0 or 1 clears the selection without
        // a message.
        const int value = params_.Int(row.key);
        fields_.List(row.key)->setCurrentIndex(value == 0 || value == 1 ? value : -1);
    }
    fields_.Show(params_);
    return true;
}

// On the creating path params_ goes back to the defaults before the file is written, so window and
// file agree. fileHeld_ is set after a read or after a Close that worked; if the new file could
// not be written it stays false, and the run saves nothing on exit.
void CSysParamDlg::ReadOrCreateFile() {
    const std::filesystem::path path = folder_ / kSysParamFileName;
    CSysParamFile file;
    if (file.OpenForReading(path)) {
        ReadSysParams(file, params_);
        file.Close();
        fileHeld_ = true;
        return;
    }
    ShowParamMessage(this, OpenFileFailedMessage(path));
    params_ = SysParams();
    file.OpenForWriting(path);
    WriteSysParams(file, params_);
    if (file.Close())
        fileHeld_ = true;
    else
        ShowParamMessage(this, CreateFileFailedMessage(path));
}

// Take returns a complaint or nothing, so true means that no field was refused.
bool CSysParamDlg::TakeFields() { return !fields_.Take(params_, this); }

// The accepted copy replaces the whole set. The keys edited there are in none of this window's
// tables, so the fields here need no refresh.
void CSysParamDlg::OpenMachineSettings() {
    CMachineSetDlg dialog(params_, this);
    if (ui::RunModal(dialog) == QDialog::Accepted) params_ = dialog.Values();
}

// Takes the fields first, so the load works with what the window shows, and a refused field stops
// it before the loader is called.
void CSysParamDlg::Load() {
    if (!TakeFields()) return;
    const LoadView view{[this](const std::string& text) { status_->setText(QString::fromStdString(text)); },
                        [this](const std::string& text) { ShowParamMessage(this, text); }};
    LoadSysParams(folder_, params_, view);
}

// The window manager owns the title bar's menu here, so the window's own menu (its context menu)
// takes the separator and the About entry that the Windows program added to its system menu.
void CSysParamDlg::AddAboutEntry() {
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* about = new QAction(QString::fromUtf8(kAboutEntry), this);
    connect(about, &QAction::triggered, this, &CSysParamDlg::ShowAbout);
    addActions({separator, about});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CSysParamDlg::ShowAbout() {
    MessageBox(this, QStringLiteral("Pellow 1.0"), QStringLiteral("关于 Pellow"), MB_OK | MB_ICONINFORMATION);
}

// A run that ended its start-up before the file was read leaves a good file alone.
void CSysParamDlg::SaveOnExit() {
    if (!fileHeld_ || saved_) return;
    // Set before the write, so a write that fails is reported once and not tried again from the
    // destructor. What gets written is params_ as last taken, not the text in the fields.
    saved_ = true;
    const std::filesystem::path path = folder_ / kSysParamFileName;
    CSysParamFile file;
    file.OpenForWriting(path);
    WriteSysParams(file, params_);
    if (!file.Close()) ShowParamMessage(this, CreateFileFailedMessage(path));
}

// Saves before the dialog is hidden, so a failure message still has a visible parent. Closing the
// window or pressing Esc also ends here, because QDialog sends both through reject.
void CSysParamDlg::done(int result) {
    SaveOnExit();
    QDialog::done(result);
}

}  // namespace pellow
