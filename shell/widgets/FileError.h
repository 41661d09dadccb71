#pragma once
// The file errors that the picture reader reports, and the one message each shows.
namespace shell {

enum FileErrorCode : int {
    kFileNotOpened = 1,  // a missing file is an everyday case: nothing is shown
    kFileDamaged = 2,
    kFileBadFormat = 3,
    kFileOutOfMemory = 4,
    kFileSystemError = 5,  // the text of the last system error (errno)
};

// Shows the message of the code through the one door for message boxes: "文件错误！",
// "错误的文件格式！" or "内存分配错误！" under the caption "错 误", or the system's text under
// "GetLastError". Code 1 and unknown codes show nothing.
void ReportFileError(int code);

}  // namespace shell
