#include "commands/formats/ExportFileCmd.h"

#include <QFileDialog>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>

#include "commands/formats/FileExport.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/FilePreviewDlg.h"
#include "platform/win/DataFolder.h"

namespace kestrix {

namespace {

// The target the operator names; empty on Cancel.
QString AskExportTarget() {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Its own title: the toolkit's "Save As" read as the project's Save As.
    dialog.setWindowTitle(QString::fromStdString(LibraryString(kExportTitleText)));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("plt"));
    dialog.setNameFilters(NameFiltersOf(QString::fromStdString(LibraryString(kExportFilterText))));
    if (ui::RunModal(dialog) != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// A new folder of its own inside the private temporary folder, removed with its contents when
// the holder goes.
class ExportWorkFolder {
public:
    ExportWorkFolder() {
        const auto parent = win::ProcessTempFolder();
        if (parent.empty()) return;
        std::string pattern = (parent / "export.XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
    }
    ~ExportWorkFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    ExportWorkFolder(const ExportWorkFolder&) = delete;
    ExportWorkFolder& operator=(const ExportWorkFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

[[noreturn]] void RaiseExportFailure(std::string description) {
    throw com::ComError(E_FAIL, IID_IExportFileCmd, std::move(description));
}

}  // namespace

HRESULT ExportFileCmd::OnClickBody() {
    const QString target = AskExportTarget();
    if (target.isEmpty()) return S_OK;
    const ExportWorkFolder work;
    if (work.Path().empty())
        RaiseExportFailure(LibraryString(kExportWriteText) + " " + win::ProcessTempFolder().string());
    const std::string project = (work.Path() / "exportData.uxp").string();
    VARIANT_BOOL written = VARIANT_FALSE;
    Call(application_, &IZvApplication::WriteFile, com::Bstr::FromUtf8(project).Get(), com::Bstr(u"UX").Get(), 1000,
         &written);
    if (written == VARIANT_FALSE) RaiseExportFailure(LibraryString(kExportWriteText) + " " + project);

    const std::string extension = QFileInfo(target).suffix().toUpper().toStdString();
    const std::string path = target.toStdString();
    FileFormatFactory factory;
    factory.SetTarget(application_, 0);
    factory.CreateHandler(project);
    int result = 1;
    if (extension == "PLT")
        result = factory.ExportHpgl(path);
    else if (extension == "DXF")
        result = factory.ExportDxf(path);
    else if (extension == "A")
        result = factory.ExportPlateText(path);
    factory.Release();
    if (result == 0) RaiseExportFailure(factory.exportError);
    return S_OK;
}

}  // namespace kestrix
