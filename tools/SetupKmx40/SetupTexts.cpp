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

// The English texts keep the wording the tool always had, slips included.
constexpr TextPair kTexts[] = {
    {kAboutMenu, "关于 SetupKmx40(&A)...", "&About SetupKmx40..."},
    {kCheckingFiles, "正在检查安装文件的完整性...", "Verifying setup files..."},
    {kWritingRules, "正在拷贝文件...", "Copying files..."},
    {kSetupDone, "安装完成，请将设备上电并重新连接到计算机.",
     "Setup completed. Please connect device to PC with USB cable and power ong the device"},
    {kSetupFailed, "安装失败，可能是安装文件不完整或磁盘操作错误。",
     "Setup failed. Operation to files and disk is wrong."},
    {kInstructions,
     "在用USB连接线将设备控制器与计算机连接后，对设备上电，出现找到新硬件提示，并出现安装向导对话框，选择取消，"
     "然后运行此安装程序，单击“安装”进行自动安装；自动安装完成后只需要重新对设备上电一次即可。",
     "Connect device to PC with USB cable and power on the device. Click [Cancel] to close the 'found new "
     "hardware' dialog. Then click [Setup] to install drivers. Power on or connect the device again to load "
     "the drivers."},
    {kSetupButton, "安装", "Setup"},
    {kExitButton, "退出", "Exit"},
    {kDescriptionLabel, "安装说明：", "Description:"},
    {kWindowTitle, "KX USB 驱动安装 V2.4 [适用于 ", "KX USB drivers setup V2.4 [For "},
    {kRemovingEarlier, "正在查找和更新已安装的驱动程序...", "Scanning and updating installed drivers..."},
    {kOperatingSystem, "当前操作系统类型：", "Current OS type: "},
};

}  // namespace

QString SetupTextOf(int number) {
    const bool chinese = win::SystemLanguageId() == kChinese;
    for (const TextPair& text : kTexts)
        if (text.number == number) return QString::fromUtf8(chinese ? text.chinese : text.english);
    return {};
}

}  // namespace setupkmx
