#pragma once
// Fatal errors of the library: the ten-entry error history and the message box that reports them.
//
// Nothing here ends the process. A report goes into the history first; its box is shown only
// while messages are on (a failed command transfer always), on the thread of the application's
// windows. A report from any other thread hands the box to that thread and returns at once; in a
// process without an application object the report goes to the history only.
#include <array>
#include <cstdint>
#include <string>

namespace kmx {

constexpr int kErrorHistorySize = 10;

// The library's error codes.
constexpr int kCriticalSystemError = 1;
constexpr int kOutOfMemory = 2;
constexpr int kDriverFault = 3;
constexpr int kDriverOpenFailed = 0x10001;
constexpr int kDeviceStartFailed = 0x10002;
constexpr int kVersionMismatch = 0x10003;
constexpr int kCommandTransferFailed = 0x20001;

constexpr uint32_t kLibraryVersion = 0x03000412;  // 3.0.4.18

// A box of the library (icon: MB_ICONERROR, MB_ICONWARNING), shown as the reports are.
void ShowLibraryBox(const std::string& text, unsigned icon);

void PushErrorCode(int code);
void ClearErrorHistory();
// Newest first.
std::array<int, kErrorHistorySize> ErrorHistory();

// Records `code` and shows its box when due. Where the program used to end after the box (codes 1,
// 2, 3, 0x10001 and 0x10002 with messages on), the library stops its work instead: an open board
// is latched as failed, so that every later export answers -1, and a closed board stays closed.
// The caller returns its failure.
void report_fatal_error(int code);

// The refusal of a board whose version does not match the library: a box while messages are on,
// otherwise code 0x10003 into the history.
void report_version_mismatch(uint32_t boardVersion);

// The texts of the boxes, in Chinese for language 2052 and in English otherwise (UTF-8).
std::string FatalErrorText(int code, int language);
std::string VersionMismatchText(uint32_t boardVersion, int language);

}  // namespace kmx
