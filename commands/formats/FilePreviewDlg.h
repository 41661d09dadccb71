#pragma once
// The open dialog of the import command: Qt's own (never the platform's) file dialog with the side
// panel of template 183, whose area 1003 shows the file under the cursor drawn by the core's
// display objects and whose "PreView" box (1002) turns the drawing off. The items and summary of
// the file read survive the dialog, so the import command takes them over instead of reading the
// file again.
//
// A file is read at most once while it stays selected. Files larger than kLargestPreview are not
// read for the preview (the area says so); the command reads them after Open.
#include <QFileDialog>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/formats/ProjectPreview.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ui/ModalRunner.h"

class QLabel;

namespace shell {
class TemplateDialog;
}

namespace kestrix {

// A filter of the form "text|patterns|text|patterns||" as Qt's name filters: "text (patterns)".
QStringList NameFiltersOf(const QString& filter);

class CFilePreviewDlg : public QFileDialog {
public:
    static constexpr int kTemplate = 183;
    static constexpr int kPreviewArea = 1003;
    static constexpr int kPreviewBox = 1002;
    static constexpr int64_t kLargestPreview = 64LL * 1024 * 1024;

    // openFile false makes a save dialog; flags are kept for the caller and not interpreted.
    CFilePreviewDlg(bool openFile, const QString& defaultExtension, const QString& fileName, uint32_t flags,
                    const QString& filter, QWidget* parent = nullptr);
    ~CFilePreviewDlg() override;

    // Runs the dialog through the modal door; IDOK or IDCANCEL.
    int DoModal();

    // Selects the file as the operator would, and previews it.
    void ChooseFile(const QString& path);
    // The chosen file's path; empty when none.
    std::string PathName() const;

    void ClearPreview();
    // Reads the file into the dialog's items; 1 when it was read. The same path is not read again. A file above
    // kLargestPreview is read only when `forImport` is set.
    int LoadPreview(const std::string& path, bool forImport = false);
    // Shows what the reader said or asked while it read for the preview; false when the operator
    // answered a question No or Cancel (the import is then called off).
    bool ShowDeferredPrompts();
    // Loads the path and paints it.
    virtual void RefreshPreview(const QString& path);
    void PaintPreview();
    // Draws the items scaled into the image; 0 when there are none.
    int DrawPreview(QImage& image) const;
    // What the area shows now.
    const QImage& PreviewImage() const { return picture_; }
    // The area's rectangle in the panel.
    QRect PreviewRect() const;

    int preview = 1;
    std::string title;
    std::string currentPath;
    GeoEntityList items;
    std::unique_ptr<ImportData> importData;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // What the reader of the shown file would have said or asked.
    std::vector<ui::PromptDeferral::Prompt> deferredPrompts;
    // The reader's report of what the shown file could not give was shown (a read for the import
    // shows it at once, a preview's waits in deferredPrompts).
    bool problemsShown = false;
    // How many format handlers the dialog has made.
    int handlersMade = 0;
    uint32_t dialogFlags = 0;
    // The application of the drawing the dialog works for; it stays the core's current one while
    // a project file is read for its picture.
    com::ComPtr<IZvApplication> hostApplication;

protected:
    // The panel of another template, with its preview area, its switch and the smallest margin
    // around the drawing.
    struct PanelLayout {
        int templateNumber;
        int area;
        int box;
        double marginFloor;
    };
    CFilePreviewDlg(const PanelLayout& layout, bool openFile, const QString& defaultExtension, const QString& fileName,
                    uint32_t flags, const QString& filter, QWidget* parent);
    // Reads the file (the factory's Import) into the items and bounds; false when no handler
    // takes it. A project file that no handler takes is read for its picture alone.
    bool ReadFile(const std::string& path, bool quietly);
    bool ReadProject(const std::string& path);

    PanelLayout layout_;
    shell::TemplateDialog* panel_ = nullptr;
    QLabel* area_ = nullptr;
    QImage picture_;
    bool tooLarge_ = false;
    // The preview read left out what only the import may write (a reader's raster bitmaps).
    bool heldBack_ = false;
    ProjectPreview projectPreview_;

private:
    void Build(const QString& defaultExtension, const QString& fileName, const QString& filter, bool openFile);
};

}  // namespace kestrix
