/*
 * Adds a separator and an About action to a window's context menu; the action builds its dialog
 * afresh each time and runs it through RunModal, so a script can answer it.
 */
#include "platform/ui/AboutEntry.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/ui/ModalRunner.h"

namespace ui {

namespace {

constexpr const char* kAboutTemplate = "100";

void ShowAboutBox(QWidget* parent, const QString& title, const QString& program, const QString& version) {
    QDialog box(parent);
    box.setObjectName(kAboutTemplate);
    box.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(program + " Version " + version, &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    RunModal(box);
}

}  // namespace

QAction* AddAboutEntry(QWidget& window, const QString& entry, const QString& program, const QString& version) {
    QString title = entry;
    // Drops a bracketed accelerator, any other ampersand and the closing dots: "&About..." becomes
    // "About".
    title.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$")));
    auto* separator = new QAction(&window);
    separator->setSeparator(true);
    auto* about = new QAction(entry, &window);
    // The window is also the connection's context object, so the connection ends with it and the
    // captured reference is not used afterwards.
    QObject::connect(about, &QAction::triggered, &window,
                     [&window, title, program, version] { ShowAboutBox(&window, title.trimmed(), program, version); });
    window.addActions({separator, about});
    // With this policy Qt builds the context menu from the window's whole action list, including
    // actions added elsewhere.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    return about;
}

}  // namespace ui
