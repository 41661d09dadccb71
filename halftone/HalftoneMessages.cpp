/*
 * Shows a message in a modal box with an OK button, and silently does nothing when there is no
 * QApplication.
 */
#include "halftone/HalftoneMessages.h"

#include <QApplication>
#include <QString>

#include "platform/ui/ModalRunner.h"

namespace halftone {

void ShowHalftoneBox(const std::string& text, unsigned icon) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    MessageBox(nullptr, QString::fromStdString(text), QStringLiteral("halftone"), MB_OK | icon);
}

}  // namespace halftone
