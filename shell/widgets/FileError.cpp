/*
 * Turns an error code into at most one modal message box; the cases are separate because the
 * system error has its own text, caption and icon.
 */
#include "shell/widgets/FileError.h"

#include <cerrno>
#include <cstring>

#include "platform/ui/ModalRunner.h"

namespace shell {

void ReportFileError(int code) {
    const QString caption = QStringLiteral("错 误");
    switch (code) {
    case kFileDamaged:
        MessageBox(nullptr, QStringLiteral("文件错误！"), caption, MB_OK | MB_ICONERROR);
        break;
    case kFileBadFormat:
        MessageBox(nullptr, QStringLiteral("错误的文件格式！"), caption, MB_OK | MB_ICONERROR);
        break;
    case kFileOutOfMemory:
        MessageBox(nullptr, QStringLiteral("内存分配错误！"), caption, MB_OK | MB_ICONERROR);
        break;
    case kFileSystemError:
        // errno is read only here, so a caller must not make another call that changes it between
        // the failure and this report.
        MessageBox(nullptr, QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("GetLastError"),
                   MB_OK | MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

}  // namespace shell
