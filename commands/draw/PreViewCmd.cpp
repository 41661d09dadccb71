#include "commands/draw/PreViewCmd.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/FilePreviewDlg.h"
#include "commands/formats/io/RecordFields.h"
#include "commands/formats/model/ImportFilter.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

constexpr int kOpenTitle = 108;
constexpr uint32_t kReadOnlyFlag = 1;
// Keeps a preview of one point, or of one straight line, from fitting into a window of no size.
constexpr double kMarginFloor = 1e-14;

// Only a regular file that opens for reading is previewed; a folder opens on this system too.
bool CanOpen(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path, std::ios::binary).is_open();
}

}  // namespace

PreViewCmd::PreViewCmd() = default;

PreViewCmd::~PreViewCmd() { FreeGeoEntityList(items_); }

HRESULT PreViewCmd::SetSupportFileFormat(LONG nFileFormat) {
    supportedFormats_ = nFileFormat;
    return S_OK;
}

HRESULT PreViewCmd::GetPreviewFileName(BSTR* pName) {
    return Guard(pName, [&] {
        *pName = com::Bstr::FromUtf8(fileName_).Detach();
        return S_OK;
    });
}

HRESULT PreViewCmd::SetDataFileName(BSTR strFileName) {
    return Guard([&] {
        fileName_ = com::BstrToUtf8(strFileName);
        Load(std::string(TrimBlanks(fileName_)));
        return S_OK;
    });
}

void PreViewCmd::ClearPreview() {
    importData_.Reset();
    FreeGeoEntityList(items_);
    bound_.reset();
}

void PreViewCmd::Load(const std::string& path) {
    if (!CanOpen(path)) return;
    ClearPreview();
    FileFormatFactory factory;
    struct Release {
        FileFormatFactory& factory;
        ~Release() { factory.Release(); }
    } release{factory};
    if (!factory.CreateHandler(path)) return;
    // A reader that fails halfway hands nothing over, but the preview never shows part of a
    // drawing as if it were all of it.
    if (factory.Import(&importData_, &items_) == 0) {
        ClearPreview();
        return;
    }
    bound_ = PreviewItemsBound(items_);
}

HRESULT PreViewCmd::Draw(OLE_HANDLE nDC, OLE_HANDLE nWnd, LONG nLeft, LONG nRight, LONG nTop, LONG nBottom) {
    return Guard([&] {
        if (items_.empty() || !bound_) return S_OK;
        const auto display = MakePreviewDisplay({nLeft, nRight, nTop, nBottom}, *bound_, kMarginFloor);
        Call(display, &IDisplay::put_hWnd, nWnd);
        Call(display, &IDisplay::put_hdc, nDC);
        PaintPreviewItems(items_, display.Get());
        return S_OK;
    });
}

HRESULT PreViewCmd::OnClickBody() {
    fileName_.clear();
    const QString filter = QString::fromStdString(BuildImportFilter(supportedFormats_, 0));
    CFilePreviewDlg dialog(true, QString(), QString(), kReadOnlyFlag, filter);
    dialog.title = LibraryString(kOpenTitle);
    dialog.hostApplication = application_;
    if (dialog.DoModal() == IDOK) fileName_ = dialog.PathName();
    return S_OK;
}

}  // namespace kestrix
