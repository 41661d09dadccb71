#include "commands/formats/FilePreviewDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/PreviewPainting.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ResourceManager.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/settings/ModuleSettings.h"

namespace kestrix {

namespace {

constexpr const char* kFolderSection = "FileDialog";
constexpr const char* kFolderKey = "LastFolder";

// The folder the last accepted dialog was in; the data folder before any was, or when that
// folder is gone.
QString StartFolder() {
    const auto& settings = shell::LibrarySettings();
    const std::string last = settings.ReadProfileString(kFolderSection, kFolderKey, "");
    std::error_code error;
    if (!last.empty() && std::filesystem::is_directory(last, error)) return QString::fromStdString(last);
    return QString::fromStdString(settings.GetModuleFolder());
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The read's report under the library's rules, one box for the file: what the mark text said of
// the fonts it could not find (each message names the fonts and the folder to copy them into).
// The other kinds of the report are gathered under the main program's rules only.
void ShowPreviewReadProblems(const ImportProblems& problems) {
    QString text;
    for (const std::string& message : problems.missingFonts.names) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromStdString(message);
    }
    if (text.isEmpty()) return;
    MessageBox(nullptr, text, QString::fromStdString(LibraryString(kMessageCaption)), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

QStringList NameFiltersOf(const QString& filter) {
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int k = 0; k + 1 < parts.size(); k += 2) {
        if (parts[k].isEmpty()) break;
        QString patterns = parts[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[k], patterns);
    }
    return filters;
}

CFilePreviewDlg::CFilePreviewDlg(bool openFile, const QString& defaultExtension, const QString& fileName,
                                 uint32_t flags, const QString& filter, QWidget* parent)
    : CFilePreviewDlg(PanelLayout{kTemplate, kPreviewArea, kPreviewBox, 1e-10}, openFile, defaultExtension, fileName,
                      flags, filter, parent) {}

CFilePreviewDlg::CFilePreviewDlg(const PanelLayout& layout, bool openFile, const QString& defaultExtension,
                                 const QString& fileName, uint32_t flags, const QString& filter, QWidget* parent)
    : QFileDialog(parent), importData(std::make_unique<ImportData>()), dialogFlags(flags), layout_(layout) {
    Build(defaultExtension, fileName, filter, openFile);
}

void CFilePreviewDlg::Build(const QString& defaultExtension, const QString& fileName, const QString& filter,
                            bool openFile) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(openFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openFile ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExtension.isEmpty()) setDefaultSuffix(defaultExtension);
    if (!fileName.isEmpty()) selectFile(fileName);
    // The type list shows each filter's name: the patterns of "All File Formats" alone are wider
    // than the dialog, and the list of files shows what they match.
    setOption(QFileDialog::HideNameFilterDetails, true);
    if (const QStringList filters = NameFiltersOf(filter); !filters.isEmpty()) setNameFilters(filters);
    // Patterns match names whatever their case: the program itself writes LASER.UXP.
    setFilter(QFileDialog::filter() & ~QDir::CaseSensitive);
    setDirectory(StartFolder());

    panel_ = new shell::TemplateDialog(KestrixResources(), layout_.templateNumber, this);
    panel_->setWindowFlags(Qt::Widget);
    panel_->Create();
    if (g_ResourceManager && layout_.templateNumber == kTemplate) {
        g_ResourceManager->LocalizeDialog(panel_, kTemplate);
        g_ResourceManager->LocalizeControl(panel_, kTemplate, kPreviewBox);
    }
    if (QWidget* edit = panel_->GetDlgItem(layout_.area)) edit->hide();
    area_ = new QLabel(panel_);
    area_->setGeometry(PreviewRect());
    area_->show();
    if (auto* box = qobject_cast<QCheckBox*>(panel_->GetDlgItem(layout_.box))) {
        box->setChecked(preview != 0);
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            preview = on ? 1 : 0;
            PaintPreview();
        });
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(panel_, 0, grid->columnCount(), -1, 1);
        // The panel takes its template's width beside the file list: the window grows by it, or
        // the list, the folder box and the type box are squeezed until their texts are cut.
        grid->activate();
        QSize wanted = size().expandedTo(grid->sizeHint());
        const QSize most = shell::LargestOnScreen(*this);
        if (most.isValid() && wanted.width() > most.width()) {
            // A screen too narrow for both puts the panel below the list, where it scrolls in the
            // height the screen leaves it: the list keeps the width its texts need.
            grid->removeWidget(panel_);
            auto* below = new QScrollArea(this);
            below->setFrameShape(QFrame::NoFrame);
            below->setWidget(panel_);
            grid->addWidget(below, grid->rowCount(), 0, 1, -1);
            grid->activate();
            wanted = size().expandedTo(grid->sizeHint());
        }
        if (most.isValid()) wanted = wanted.boundedTo(most);
        resize(wanted);
    }
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { RefreshPreview(path); });
    PaintPreview();
}

CFilePreviewDlg::~CFilePreviewDlg() { ClearPreview(); }

int CFilePreviewDlg::DoModal() {
    if (!title.empty()) setWindowTitle(QString::fromStdString(title));
    const bool accepted = ui::RunModal(*this) == QDialog::Accepted || result() == QDialog::Accepted;
    if (!accepted) return IDCANCEL;
    const std::string chosen = PathName();
    if (!chosen.empty())
        shell::LibrarySettings().WriteProfileString(kFolderSection, kFolderKey,
                                                    std::filesystem::path(chosen).parent_path().string());
    return IDOK;
}

void CFilePreviewDlg::ChooseFile(const QString& path) {
    selectFile(path);
    RefreshPreview(path);
}

std::string CFilePreviewDlg::PathName() const {
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.front().toStdString();
}

QRect CFilePreviewDlg::PreviewRect() const {
    if (QWidget* edit = panel_ ? panel_->GetDlgItem(layout_.area) : nullptr) return edit->geometry();
    return QRect(0, 0, 200, 150);
}

void CFilePreviewDlg::ClearPreview() {
    importData->Reset();
    FreeGeoEntityList(items);
    projectPreview_.Close();
}

int CFilePreviewDlg::LoadPreview(const std::string& requested, bool forImport) {
    // Paths are compared as they are: on this system two names that differ in case are two files.
    if (!currentPath.empty() && requested == currentPath && !(forImport && (tooLarge_ || heldBack_))) return 0;
    heldBack_ = false;
    const std::string path = Trimmed(requested);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        ClearPreview();
        currentPath.clear();
        tooLarge_ = false;
        return 0;
    }
    ClearPreview();
    currentPath = path;
    tooLarge_ = size > static_cast<uintmax_t>(kLargestPreview) && !forImport;
    if (tooLarge_) return 0;
    return ReadFile(path, !forImport) ? 1 : 0;
}

bool CFilePreviewDlg::ReadFile(const std::string& path, bool quietly) {
    deferredPrompts.clear();
    problemsShown = false;
    // A project previews through the core's own reading of it, which keeps its complaint about a
    // damaged file with the preview; the import reader of projects would raise it.
    if (IsProjectFile(path)) return ReadProject(path);
    // A preview reads files the operator has only pointed at: what the reader would ask or say
    // waits until the file is opened (ShowDeferredPrompts).
    std::optional<ui::PromptDeferral> quiet;
    if (quietly) quiet.emplace();
    FileFormatFactory factory;
    // Only a read for the import keeps what a reader writes beside the file (raster bitmaps).
    factory.writesFiles = !quietly;
    // A preview's report waits with its other prompts until the file is opened.
    factory.problemReport = &ShowPreviewReadProblems;
    ++handlersMade;
    // A reader that refused the file with its reason has spoken, through its report or a message
    // of its own; the import must not add that it found nothing.
    const std::uint64_t messagesBefore = ui::MessagesShown();
    const bool handled = factory.CreateHandler(path);
    if (handled) factory.Import(importData.get(), &items);
    heldBack_ = handled && factory.handler->filesHeldBack;
    if (quiet) deferredPrompts = std::move(quiet->prompts);
    problemsShown = !quiet && (factory.ProblemsReported() || ui::MessagesShown() != messagesBefore);
    factory.Release();
    if (!handled) return ReadProject(path);
    xmin = importData->xmin;
    xmax = importData->xmax;
    ymin = importData->ymin;
    ymax = importData->ymax;
    return true;
}

bool CFilePreviewDlg::ReadProject(const std::string& path) {
    if (!IsProjectFile(path)) return false;
    try {
        if (!projectPreview_.Read(path, hostApplication.Get(), items)) return false;
    } catch (const com::ComError&) {
        // A project the core read but cannot walk previews as nothing, like one it cannot read.
        ClearPreview();
        return false;
    }
    const std::optional<PreviewBound> bound = PreviewItemsBound(items);
    if (!bound) return true;
    xmin = bound->xmin;
    xmax = bound->xmax;
    ymin = bound->ymin;
    ymax = bound->ymax;
    return true;
}

bool CFilePreviewDlg::ShowDeferredPrompts() {
    auto prompts = std::move(deferredPrompts);
    deferredPrompts.clear();
    for (const auto& prompt : prompts) {
        const int answer = MessageBox(this, prompt.text, prompt.caption, prompt.type);
        if (answer == IDNO || answer == IDCANCEL) return false;
    }
    return true;
}

void CFilePreviewDlg::RefreshPreview(const QString& path) {
    LoadPreview(path.toStdString());
    PaintPreview();
}

void CFilePreviewDlg::PaintPreview() {
    const QRect rect = PreviewRect();
    picture_ = QImage(std::max(rect.width(), 1), std::max(rect.height(), 1), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    if (tooLarge_) {
        area_->setText(QStringLiteral("no preview"));
        area_->setAlignment(Qt::AlignCenter);
        area_->setStyleSheet(QStringLiteral("background: white"));
        return;
    }
    if (preview == 1) {
        // A file the core cannot draw leaves the area white rather than failing the dialog.
        try {
            DrawPreview(picture_);
        } catch (const com::ComError&) {
            picture_.fill(Qt::white);
        }
    }
    area_->setPixmap(QPixmap::fromImage(picture_));
}

int CFilePreviewDlg::DrawPreview(QImage& image) const {
    if (items.empty()) return 0;
    gdi::DeviceContext context(image);
    const auto display =
        MakePreviewDisplay({0, image.width(), 0, image.height()}, {xmin, xmax, ymin, ymax}, layout_.marginFloor);
    Call(display, &IDisplay::put_hdc, ux::ToHandle(&context));
    PaintPreviewItems(items, display.Get());
    display->put_hdc(0);
    return 1;
}

}  // namespace kestrix
