/*
 * Fetches a controller text by number and shows it in a message box or prints it.
 */
#include "tools/Tessel/LinkMessages.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

#include "platform/ui/ModalRunner.h"
#include "tools/Kmx40Ver/ControllerText.h"

namespace tessel {

void ShowLinkMessage(int number, unsigned icon) {
    const std::string text = kmxtext::ControllerText(number, true, false);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Qt allows widgets on the application's thread alone. The cast gives null for a plain
    // QCoreApplication too, which then takes the standard error path.
    if (application && QThread::currentThread() == application->thread()) {
        MessageBox(nullptr, QString::fromStdString(text), QStringLiteral("Tessel"), MB_OK | icon);
        return;
    }
    std::fprintf(stderr, "Tessel: %s\n", text.c_str());
}

}  // namespace tessel
