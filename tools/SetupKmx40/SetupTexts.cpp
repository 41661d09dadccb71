/*
 * Looks up the setup tool's wording by number in one constant table that holds a Chinese and an
 * English text per row. Each lookup asks for the system language anew, walks the rows in order and
 * converts the chosen UTF-8 literal to a QString. Placeholders such as %1 and open endings come
 * back as stored, so completing them is left to the caller.
 */
#include "tools/SetupKmx40/SetupTexts.h"

#include <iterator>

#include "platform/win/TextCodec.h"

namespace setupkmx {
namespace {

constexpr int kChinese = 2052;

struct TextPair {
    int number;
    const char* chinese;
    const char* english;
};

// The instructions say, before Setup is pressed, what the tool writes (%1: the rules file) and
// that it needs the superuser; the Windows tool's words about its new-hardware dialog meant
// nothing here.
constexpr TextPair kTexts[] = {
    {kAboutMenu, "关于 SetupKmx40(&A)...", "&About SetupKmx40..."},
    {kCheckingFiles, "正在检查安装文件的完整性...", "Verifying setup files..."},
    {kWritingRules, "正在拷贝文件...", "Copying files..."},
    {kSetupDone, "安装完成，请将设备上电并重新连接到计算机.",
     "Setup completed. Please connect the device to the PC with its USB cable and power on the device."},
    {kSetupFailed, "安装失败，可能是安装文件不完整或磁盘操作错误。",
     "Setup failed. Operation to files and disk is wrong."},
    {kInstructions,
     "单击“安装”后，本程序写入 udev 规则文件 %1，使本机用户可以使用 USB 控制器。写入该文件需要超级用户权限，"
     "请用 sudo 启动本程序。安装完成后，用USB连接线将设备控制器与计算机连接并上电（已连接的设备请重新上电一次）。",
     "Clicking [Setup] writes the udev rules file %1, which lets the users of this computer reach the USB "
     "controller. Writing it needs the superuser's rights: start this tool with sudo. Then connect the device "
     "to the PC with its USB cable and power it on (a device already connected: power it on again)."},
    {kSetupButton, "安装", "Setup"},
    {kExitButton, "退出", "Exit"},
    {kDescriptionLabel, "安装说明：", "Description:"},
    {kWindowTitle, "KX USB 驱动安装 V2.4 [适用于 ", "KX USB drivers setup V2.4 [For "},
    {kRemovingEarlier, "正在查找和更新已安装的驱动程序...", "Scanning and updating installed drivers..."},
    {kOperatingSystem, "当前操作系统类型：", "Current OS type: "},
};

}  // namespace

QString SetupTextOf(int number) {
    // An exact comparison: any other language id, that of another Chinese variant included, gets
    // the English column.
    const bool chinese = win::SystemLanguageId() == kChinese;
    for (const TextPair& text : kTexts)
        if (text.number == number) return QString::fromUtf8(chinese ? text.chinese : text.english);
    // A number without a row gives a null QString and no error, so a new SetupText value shows as
    // blank text until it has a row in the table.
    return {};
}

}  // namespace setupkmx
