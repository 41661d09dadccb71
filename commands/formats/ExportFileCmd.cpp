#include "commands/formats/ExportFileCmd.h"

#include <QFileDialog>
#include <QFileInfo>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "commands/formats/FileExport.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/FilePreviewDlg.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/ImageInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/ui/ModalRunner.h"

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

[[noreturn]] void RaiseExportFailure(std::string description) {
    throw com::ComError(E_FAIL, IID_IExportFileCmd, std::move(description));
}

// The objects' pictures that the file left out, one line each: "object 7: logo.png".
std::string LeftOutPictures(IZvApplication* application, const std::vector<std::int32_t>& objects) {
    com::ComPtr<IUxDbObjectTable> shapes;
    if (const auto map = MapOf(application)) Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    std::string lines;
    for (const std::int32_t id : objects) {
        std::string name;
        com::ComPtr<IUxDbEntity> entity;
        if (shapes) shapes->FindObject(id, entity.Put());
        // A picture inside a group is named by its group's number, and by no file of its own.
        if (const auto picture = entity ? entity.As<IUxDbImage>() : nullptr) {
            com::Bstr path;
            if (SUCCEEDED(picture->get_ImagePath(path.Out())))
                name = ": " + std::filesystem::path(path.Utf8()).filename().string();
        }
        lines += "\n" + ux::FilledText(LibraryString(ux::kCopiesObjectNumberText), {std::to_string(id)}) + name;
    }
    return lines;
}

}  // namespace

// The drawing is read as the output reads it (the "map" handler): every array laid out as the
// view draws it, each copy where it is drawn, and the drawing past the bound of copies refused.
HRESULT ExportFileCmd::OnClickBody() {
    const QString target = AskExportTarget();
    if (target.isEmpty()) return S_OK;
    const std::string extension = QFileInfo(target).suffix().toUpper().toStdString();
    const std::string path = target.toStdString();
    FileFormatFactory factory;
    factory.SetTarget(application_, 0);
    factory.CreateHandler("exportData.map");
    int result = 1;
    const char* format = nullptr;
    if (extension == "PLT")
        result = factory.ExportHpgl(path), format = "PLT";
    else if (extension == "DXF")
        result = factory.ExportDxf(path), format = "DXF";
    else if (extension == "A")
        result = factory.ExportPlateText(path), format = "plate";
    factory.Release();
    if (result == 0) RaiseExportFailure(factory.exportError);
    if (format && !factory.leftOutPictures.empty())
        MessageBox(nullptr,
                   QString::fromStdString(
                       ux::FilledText(LibraryString(kPicturesLeftOutText),
                                      {format, LeftOutPictures(application_.Get(), factory.leftOutPictures)})),
                   QString::fromStdString(LibraryString(kExportTitleText)), MB_OK | MB_ICONINFORMATION);
    return S_OK;
}

}  // namespace kestrix
