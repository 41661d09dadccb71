/*
 * Runs a dialog that reads the versions of a card's library and board, compares them, and can swap
 * in the library build that suits the firmware. A check goes from OpenBoard through
 * ReadLibraryVersion and ReadBoardInformation to ShowVersions, leaving its numbers in library_,
 * firmware_, hardware_ and serial_. AutoMatch reads no board itself: it relies on the firmware_
 * and checkedType_ that an earlier VersionCheck left. The KMX7720 is reached through its own
 * library, the other card types through board_ and exchange_. Both operations run between Busy and
 * Done.
 */
#include "tools/Ostrel/COstrelDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <dlfcn.h>

#include "platform/drivers/TrustedLibrary.h"
#include "platform/ui/AboutEntry.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"

namespace ostrel {

namespace {

// The order must stay that of CardType, because SelectedType casts the list index: index 3,
// "KMX7720", becomes CardType::Kmx7720.
constexpr const char* kCardTypes[] = {"KMX40-RA", "KMX40-RB", "KMX40-RC", "KMX7720"};
// The constructor tests for this exact language id; any other id gives the English texts.
constexpr int kChinese = 2052;

// Takes one byte per part from the top down, each padded with a space to two places: 0x03000412
// gives " 3. 0. 4.18".
QString VersionText(uint32_t version) {
    return QString::asprintf("%2d.%2d.%2d.%2d", version >> 24, (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                             version & 0xFF);
}

// A library of the program's folder, loaded for the time of a read.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::filesystem::path& file) : handle_(drv::LoadTrustedLibrary(file)) {}
    // Function pointers from Entry must not be called after this. Closing after each read matters
    // because the dynamic loader can hand back a library it still has loaded, and a check after
    // AutoMatch would then answer from the replaced file.
    ~LoadedLibrary() {
        if (handle_) dlclose(handle_);
    }
    // A copy would close the same handle a second time.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool Loaded() const { return handle_ != nullptr; }
    template <class Function>
    Function Entry(const char* name) const {
        // Null when the library lacks the name, so callers test the result. They test Loaded()
        // first, since glibc takes a null handle as a search through the whole process. The
        // signature is the caller's word: nothing checks it against the library.
        return reinterpret_cast<Function>(dlsym(handle_, name));
    }

private:
    void* handle_;
};

}  // namespace

// chinese_ is set in the initializer list because CreateControls already picks its texts by it.
COstrelDlg::COstrelDlg(QWidget* parent, std::filesystem::path programFolder)
    : QDialog(parent), programFolder_(std::move(programFolder)), chinese_(win::SystemLanguageId() == kChinese) {
    setWindowTitle("Ostrel_v1.1");
    CreateControls();
    ui::AddAboutEntry(*this, QString::fromUtf8("关于 Ostrel(&A)..."), "Ostrel", "1.0");
    // Tests the member, as the parameter has been moved from. A given folder is kept, so the link
    // is read only without one.
    if (programFolder_.empty()) programFolder_ = ProgramFolderOf("/proc/self/exe");
}

std::filesystem::path COstrelDlg::ProgramFolderOf(const std::filesystem::path& link) {
    std::error_code error;
    // The error_code overload reports an unreadable link through `error` instead of throwing.
    const std::filesystem::path program = std::filesystem::read_symlink(link, error);
    if (!error && program.is_absolute()) return program.parent_path();
    // Without it no library can be looked for: each check then reports its library missing.
    Message(Text("系统错误！\n请重新安装软件", "System error!\nPlease reinstall the program!"), {}, MB_ICONWARNING);
    return {};
}

QString COstrelDlg::Text(const char* chinese, const char* english) const {
    return QString::fromUtf8(chinese_ ? chinese : english);
}

// Builds a grid of rows 0 to 5: type list and check button on top, four labelled number fields in
// rows 1 to 4, and the match button, status and quit button at the bottom. The layout and the
// parent `this` own the widgets, so the member pointers are never deleted here.
void COstrelDlg::CreateControls() {
    auto* layout = new QGridLayout(this);
    const auto named = [](QWidget* widget, const char* number) {
        widget->setObjectName(number);
        return widget;
    };
    layout->addWidget(new QLabel(Text("控制卡类型：", "Card Type"), this), 0, 0);
    cardType_ = new QComboBox(this);
    named(cardType_, "1002");
    for (const char* type : kCardTypes) cardType_->addItem(type);
    cardType_->setCurrentText("KMX7720");
    layout->addWidget(cardType_, 0, 1);
    check_ = new QPushButton(Text("版本检测", "Version Check"), this);
    named(check_, "1003");
    connect(check_, &QPushButton::clicked, this, [this] { VersionCheck(); });
    layout->addWidget(check_, 0, 2);
    // Row order is shared with fields_ and ShowVersions: library, firmware, hardware, serial
    // number. Moving a row here alone would put numbers under the wrong label.
    const char* labels[4][2] = {{"函数库版本：", "Library  Ver"},
                                {"固 件 版本：", "FirmWare Ver"},
                                {"硬 件 版本：", "HardWare Ver"},
                                {"序  列  号：", "ListNumber"}};
    const char* numbers[4] = {"1005", "1006", "1007", "1008"};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(Text(labels[i][0], labels[i][1]), this), 1 + i, 0);
        fields_[i] = new QLineEdit(this);
        fields_[i]->setReadOnly(true);
        named(fields_[i], numbers[i]);
        layout->addWidget(fields_[i], 1 + i, 1);
    }
    match_ = new QPushButton(Text("自动匹配版本", "Auto Match"), this);
    named(match_, "1004");
    connect(match_, &QPushButton::clicked, this, [this] { AutoMatch(); });
    layout->addWidget(match_, 5, 0);
    status_ = new QLabel(this);
    named(status_, "1009");
    layout->addWidget(status_, 5, 1);
    quit_ = new QPushButton(Text("确定", "Quit"), this);
    connect(quit_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(quit_, 5, 2);
}

// An empty selection has index -1, which is raised to 0 and so counts as KMX40-RA.
CardType COstrelDlg::SelectedType() const { return static_cast<CardType>(std::max(0, cardType_->currentIndex())); }

void COstrelDlg::Message(const QString& text, const QString& caption, unsigned icon) {
    MessageBox(this, text, caption, MB_OK | icon);
}

// The buttons go off because the board reset handles window events while it waits; a click taken
// there could start a second operation on the same board.
void COstrelDlg::Busy(const QString& status) {
    for (QPushButton* button : {check_, match_, quit_}) button->setEnabled(false);
    status_->setText(status);
}

// Must be reached on every way out of an operation that called Busy, or the buttons stay disabled.
void COstrelDlg::Done() {
    status_->setText({});
    for (QPushButton* button : {check_, match_, quit_}) button->setEnabled(true);
}

// Brings a PCI card to the state in which its information can be read. The KMX7720 needs nothing
// here, as ReadUsbVersions opens its link through the library.
bool COstrelDlg::OpenBoard(CardType type) {
    if (type == CardType::Kmx7720) return true;
    const auto resetMessage = [this] { Message(QString::fromUtf8("DSP软复位等待..."), {}, 0); };
    if (board_.Open(resetMessage) != CPciBoard::kOpened) return false;
    if (type != CardType::Kmx40Ra) return true;
    // The variant board takes its mode and starts again in it.
    return exchange_.send_mode() == 0 && board_.Open(resetMessage) == CPciBoard::kOpened;
}

// The Chinese text puts the file name last, while the English one wraps it in the middle and
// differs slightly for the KMX40-RA.
void COstrelDlg::LibraryMissing(CardType type, const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.filename().string());
    const bool variant = type == CardType::Kmx40Ra;
    Message(chinese_ ? QString::fromUtf8("加载当前函数库失败!\n请检查当前程序目录下\n是否有 ") + name
                     : QString(variant ? "Load the current dll failture!\n Please Check the "
                                       : "Load current dll failture!\n Please Check the ") +
                           name +
                           (variant ? "\n Which is whether or not in the current directory"
                                    : "\n Which is whether or not in current directory"),
            {}, 0);
}

// Sets library_ only on success; otherwise it keeps the 0 that VersionCheck gave it. For the
// KMX7720 the call also fills the firmware, hardware and serial numbers, so it must come before
// ReadBoardInformation.
bool COstrelDlg::ReadLibraryVersion(CardType type) {
    if (type == CardType::Kmx7720) return ReadUsbVersions();
    const CardLibrary library = LibraryOf(type);
    const std::filesystem::path file = programFolder_ / LibraryFileName(library.base);
    const LoadedLibrary loaded(file);
    // The comma shows the message first and then makes false the returned value.
    if (!loaded.Loaded()) return LibraryMissing(type, file), false;
    const auto version = loaded.Entry<unsigned (*)()>(library.versionEntry);
    if (!version) {
        Message(Text("获取函数库版本地址失败!", "Get the dll version failture!"), {}, 0);
        return false;
    }
    library_ = version();
    return true;
}

// Works in a fixed order: open the link, initialise the board, then ask for versions. An early
// exit leaves firmware_ at 0, which ReadBoardInformation later takes as a failed read.
bool COstrelDlg::ReadUsbVersions() {
    const std::filesystem::path file = programFolder_ / LibraryFileName("kmx50ls");
    const LoadedLibrary loaded(file);
    if (!loaded.Loaded()) return LibraryMissing(CardType::Kmx7720, file), false;
    const auto openLink = loaded.Entry<int (*)(int, int)>("Kmx50_open_link");
    if (!openLink) return Message(Text("获取 openlink() 地址失败!", "Get open_link() address failture!"), {}, 0), false;
    openLink(1, 115200);
    const auto initBoard = loaded.Entry<int (*)()>("Kmx50_init_board");
    if (!initBoard) return Message(Text("初始化板卡失败!!", "Initiation Failed!"), {}, 0), false;
    if (initBoard() != 0) return false;
    const auto libraryVersion = loaded.Entry<unsigned (*)()>("Kmx50_get_lib_ver");
    const auto boardVersion = loaded.Entry<unsigned (*)()>("Kmx50_get_board_ver");
    const auto hardwareVersion = loaded.Entry<unsigned (*)()>("Kmx50_get_hdw_ver");
    // Every version entry is needed: a library without one cannot be checked.
    if (!libraryVersion || !boardVersion || !hardwareVersion)
        return Message(Text("获取函数库版本地址失败!", "Get the dll version failture!"), {}, 0), false;
    library_ = libraryVersion();
    firmware_ = boardVersion();
    // The top byte must be 4: 0x04010205 passes, 0x03010205 does not. Clearing firmware_ keeps a
    // refused answer from being recorded as a checked type and used by AutoMatch.
    if (firmware_ >> 24 != 4) {
        firmware_ = 0;
        Message(Text("检测失败!\n请确认KMX7720已经正确上电!",
                     "Checking Failed!\nPlease ensure the KMX7720 is Working well!"),
                {}, 0);
        return false;
    }
    hardware_ = hardwareVersion();
    serial_ = 0;
    // The serial number is optional: without this entry it stays 0 and the read still succeeds.
    if (const auto cardNumber = loaded.Entry<int (*)(unsigned char*)>("Kmx50_GetCardNumber")) {
        unsigned char bytes[4] = {};
        cardNumber(bytes);
        // The first byte is the highest: 12 34 56 78 in hex gives 0x12345678. Widening before the
        // shift keeps a first byte of 0x80 or more out of the sign bit of an int.
        serial_ = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    }
    return true;
}

// For the KMX7720 this reads nothing and only reports whether ReadUsbVersions got a firmware
// version. For the others the numbers are copied together after a successful read, so a failed one
// leaves none half set.
bool COstrelDlg::ReadBoardInformation(CardType type) {
    if (type == CardType::Kmx7720) return firmware_ != 0;
    if (!board_.IsOpen()) return false;
    BoardInformation information;
    const bool read = type == CardType::Kmx40Ra ? exchange_.read_exchange_board_info(information)
                                                : exchange_.read_flash_board_info(information);
    if (!read) return false;
    firmware_ = information.firmware;
    hardware_ = information.hardware;
    serial_ = information.serial;
    return true;
}

void COstrelDlg::ShowVersions() {
    fields_[0]->setText(VersionText(library_));
    fields_[1]->setText(VersionText(firmware_));
    fields_[2]->setText(VersionText(hardware_));
    // Hexadecimal with leading zeros to eight digits: 0x1A2B shows as " 00001a2b".
    fields_[3]->setText(QString::asprintf(" %8.8x", serial_));
}

void COstrelDlg::VersionCheck() {
    for (QLineEdit* field : fields_) field->clear();
    // Old numbers and the old checked type go before anything can fail, so a failed check cannot
    // leave AutoMatch the firmware of an earlier one.
    library_ = firmware_ = hardware_ = serial_ = 0;
    checkedType_.reset();
    Busy(Text("正在进行版本检测.......", "Checking......."));
    const CardType type = SelectedType();
    if (!OpenBoard(type)) {
        Message(cardType_->currentText() + Text("卡加载失败!\n请确认卡已经正确插上!\n并已经找到驱动!!",
                                                "Card Load Failed!\nPlease Ensure the card is working well!"),
                "VersionCheck", MB_ICONERROR);
        return Done();
    }
    // The result is not needed: a PCI card's firmware can be read without its library, and
    // AutoMatch can then install a missing one.
    ReadLibraryVersion(type);
    if (ReadBoardInformation(type)) checkedType_ = type;
    ShowVersions();
    // The last byte may differ: 0x03000412 goes with 0x03000415 but not with 0x03000512. A library
    // that was not read counts as 0 and so mismatches such firmware, while two zeros raise no
    // message.
    if (!SameBuildFamily(library_, firmware_))
        Message(Text("当前函数库版本与板卡固件版本不匹配！\n\n请与供应商联系或升级您函数库。",
                     "The DLL can not be used on this board!\nPlease contact with the provider to update your system."),
                "VersionCheck", MB_ICONERROR);
    Done();
}

// Changes files and not the numbers shown: the fields keep the last check's values, which is why
// the success message asks for a new check.
void COstrelDlg::AutoMatch() {
    Busy(Text("正在自动匹配最佳版本......", "Founding The Best Version......"));
    const CardType type = SelectedType();
    // The firmware must come from a check of this card type in this run: another type's
    // firmware would install another family's build.
    if (checkedType_ != type || firmware_ == 0) {
        Done();
        return Message(Text("获取控制卡信息失败!\n\n请确认控制卡是否正常工作\n", "Get The Card Information Failed!\n"),
                       "Auto Match Version", MB_ICONERROR);
    }
    const MatchResult result = MatchLibrary(type, firmware_, programFolder_);
    if (result.matched)
        Message(Text("版本匹配成功!\n请运行版本检测按钮，以确认得到正确的版本!",
                     "Version Auto Matching is successful!\nPlease Recheck the Version!"),
                chinese_ ? "Auto Match Version" : "Auto Match Versiong", 0);
    else
        Message(Text("版本自动匹配失败!\n请确认该目录下有和控制卡固件版本匹配的DLL!\n如还有疑问，请与供应商联系!",
                     "Version Auto Matching is failed!\nPlease ensure the current directory has a correct DLL for the "
                     "fireware!"),
                "Auto Match Version", MB_ICONERROR);
    Done();
}

}  // namespace ostrel
