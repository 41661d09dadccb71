/*
 * Finds a message by its number in one constant table and returns the Chinese or the English text
 * as a string of its own. Each row carries both languages, so a number cannot have one without the
 * other being written beside it. The lookup scans the rows from the top, keeps no state between
 * calls and asks for the system's language only once a row has matched. Line breaks and leading or
 * trailing spaces inside a text are part of it and reach the caller unchanged.
 */
#include "tools/Kmx40Ver/ControllerText.h"

#include <iterator>

#include "platform/win/TextCodec.h"

namespace kmxtext {
namespace {

// Compared for equality, so every other language id gets the English texts, even that of another
// Chinese variant.
constexpr int kChinese = 2052;
// Named because the table row and the check in ControllerText must use the same number; if they
// differed, the wrong text would be withheld.
constexpr int kUsbDriverLabel = 3006;

// Rows are filled by position and both texts have the same type, so swapping them in a row
// compiles and swaps the languages.
struct TextPair {
    int number;
    const char* chinese;
    const char* english;
};

// The English texts keep the controller tools' wording, slips included: controller software
// compares them.
constexpr const char* kFunctionsEngrave =
    "\n    The functions of this version: laser cut, engrave, blow while working, working status indecate.\n";

// The numbers have gaps, so a row's position says nothing about its number. The first match wins:
// a second row with a number already present would never be reached. Neighbouring literals without
// a comma between them join into one text, as in 4005, so a comma added there would split the text
// into two fields. 4003 and 4004 share one English text although their Chinese texts differ.
constexpr TextPair kTexts[] = {
    {1, "确定", "OK"},
    {1000, "通讯超时，请关闭并重新打开输出下载窗口!",
     "The communication is broken for timeout. Please close and open the output window to retry."},
    {2000, "文件下载", "Download"},
    {2001, "取消", "Cancel"},
    {2002, "正在下载文件", "Downloading"},
    {2003, "字节 ]\n\n", "bytes ]\n\n"},
    {2004, "已经下载：", "Processed:"},
    {2005, "文件编译", "Compile"},
    {2006, "正在编译...", "Compiling..."},
    {2007, "控制器存储空间已满，请删除已下载文件后再试！",
     "The flash disk memeory is full, please remove files from the flash disk and retry!"},
    {3000, "错误!", "Error"},
    {3001, "    控制卡初始化错误，无法读取控制卡信息!", "    Initial fault, failure to get the hardware infomation."},
    {3002, "函数库版本号为：", "DLL Ver:"},
    {3003, "固件版本号为：", "Firmware Ver: "},
    {3004, "硬件版本号为：", "Hardware Ver: "},
    {3005, "USB固件版本号为：", "USB Firmware Ver:"},
    {kUsbDriverLabel, "USB驱动版本号为：", "USB Driver Ver:"},
    {4001, "控制卡类型为： KMX50-RC 激光切割控制卡", "The controller type: KMX50-RC"},
    {4002, "\n    该控制卡包括基本切割，雕刻功能。\n", "\n    The functions of this version: laser cut, mark.\n"},
    {4003, "\n    该控制卡包括基本切割，雕刻功能，吹气功能支持，加工结束指示。\n", kFunctionsEngrave},
    {4004, "\n    该控制卡包括基本切割，雕刻功能，支持雕刻数据压缩解压，吹气功能支持，加工结束指示。\n",
     kFunctionsEngrave},
    {4005,
     "\n    该控制卡包括基本切割，雕刻功能，支持雕刻数据压缩解压，吹气功能支持，加工结束指示。增加Z轴送料控制，"
     "增加射频激光支持\n",
     "\n    The functions of this version: laser cut, engrave, blow while working, working status indecate, "
     "support connecting to different laser.\n"},
    {4006, "控制卡类型为： [未知]", "The controller type: [Unknown]"},
    {4007, "脱机控制卡版本检测程序", "Stand alone controller version infomation"},
    {4008, "详细描述", "Description"},
    {4009,
     "\n    该控制卡包括基本切割，雕刻功能，支持雕刻数据压缩解压，吹气功能支持，加工结束指示。增加Z轴送料控制，"
     "增加射频激光支持。只能基于KPB20和KMX50/MC V2.0硬件平台上正常运行。\n",
     "\n    The functions of this version: laser cut, engrave, blow while working, working status indecate, "
     "support connecting to different laser.Must be run On KMX50/MC V2.0 and KPB20\n"},
    {4010, "控制卡类型为： KMX50-RD 激光雕刻切割控制卡", "The controller type: KMX50-RD"},
    {4011,
     "\n    该控制卡包括基本切割，雕刻功能，支持雕刻数据压缩解压，吹气功能支持，加工结束指示。增加Z轴送料控制，"
     "增加射频激光支持。只能基于KPB20和KMX7720硬件平台上正常运行。\n",
     "\n    The functions of this version: laser cut, engrave, blow while working, working status indecate, "
     "support connecting to different laser.Must be run On KMX7720 and KPB20\n"},
    {4012, "控制卡类型为： KMX7720 激光雕刻切割控制卡", "The controller type: KMX7720"},
    {4013,
     "\n    该控制卡包括基本切割，雕刻功能，坡度雕刻功能，双激光头控制功能，支持雕刻数据压缩解压，吹气功能支持，"
     "加工结束指示。增加Z轴送料控制，增加射频激光支持。只能基于KPB20和KMX7720硬件平台上正常运行。\n",
     "\n    The functions of this version: laser cut, engrave, gradient engrave, double laser power control, "
     "blow while working, working status indecate, support connecting to different laser.Must be run On "
     "KMX7720 and KPB20\n"},
    {4014, "控制卡类型为： KMX7730 平板切割控制卡", "The controller type: KMX7730"},
    {4015, "控制卡类型为： KMX7750 激光雕刻切割伺服控制卡", "The controller type: KMX7750"},
    {4016, "控制卡类型为： KMX7740 激光雕刻切割控制卡", "The controller type: KMX7740"},
    {5001, "正在检查安装文件的完整性...", "Verifying setup files..."},
    {5002, "正在拷贝文件...", "Copying files..."},
    {5003, "安装完成。", "Setup completed."},
    {5004, "安装失败，可能是安装文件不完整或磁盘操作错误。", "Setup failed. Operation to files and disk is wrong."},
    {5005,
     "在用USB连接线将KMX7720控制器与计算机连接后，对KMX7720上电，出现找到新硬件提示，并出现安装向导对话框，"
     "选择取消，然后运行此安装程序，单击“安装”进行自动安装；自动安装完成后只需要重新对KMX7720上电一次即可。",
     "Connect KMX7720 to PC with USB cable and power on KMX7720. Click [Cancel] to close the 'find new "
     "hardware' dialog. Then click [Setup] to install drivers. Power on KMX7720 again to load the drivers."},
    {5006, "安装", "Setup"},
    {5007, "退出", "Exit"},
    {5008, "安装说明：", "Description:"},
    {5009, "KMX7720 驱动安装程序[Windows 2000/XP]", "KMX7720 drivers setup [Windows 2000/XP]"},
    {6001, "自动检测开", "AutoTest On"},
    {6002, "自动检测关", "AutoTest Off"},
    {6003, "输入信号监测：", "Signal Input:"},
    {6004, "输出信号测试：", "Output Test:"},
    {6005, "伺服参数检测：", "Servo Param:"},
    {6006, "闭环系统监测：", "System Detect:"},
    {6007, "轴号", "Ch"},
    {6008, "DA测试", "DA Test"},
    {6009, "版本检测：", "Ver Test:"},
    {6010, "运动测试：", "Motion Test:"},
    {6011, "DA输出", "DA Out"},
    {6012, "读取参数", "Read Param"},
    {6013, "原点", "ORG"},
    {6014, "Z原点", "ZORG"},
    {6015, "开始", "Start"},
    {6016, "激光", "Laser"},
};

}  // namespace

// For example, 6007 with `localised` true gives "轴号" on a system whose language is 2052 and "Ch"
// on others; with `localised` false it gives "Ch" everywhere.
std::string ControllerText(int number, bool localised, bool withUsbDriverLabel) {
    // This has to come before the scan, because the table does hold 3006 and would return it. The
    // caller then gets the same empty string as for a number without a row, such as 3007.
    if (number == kUsbDriverLabel && !withUsbDriverLabel) return {};
    for (const TextPair& text : kTexts) {
        if (text.number != number) continue;
        // Both conditions must hold for Chinese, and the language is not asked for when
        // `localised` is false.
        return localised && win::SystemLanguageId() == kChinese ? text.chinese : text.english;
    }
    // An empty string is the only sign of an unknown number; nothing is thrown or logged.
    return {};
}

}  // namespace kmxtext
