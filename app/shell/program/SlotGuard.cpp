#include "app/shell/program/SlotGuard.h"

#include <QString>
#include <exception>
#include <string>

#include "app/shell/program/ProgramResources.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

// The description to show, or empty for a failure that is not to be reported.
std::string DescribeCurrentFailure() {
    try {
        throw;
    } catch (const com::ComError& error) {
        return error.Description();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return com::DescribeResult(E_FAIL);
    }
}

}  // namespace

void ReportCurrentFailure(QWidget* parent) noexcept {
    try {
        const std::string description = DescribeCurrentFailure();
        if (description.empty()) return;
        const std::string caption = g_ResourceManager ? g_ResourceManager->LoadResourceString(174) : std::string();
        MessageBox(parent, QString::fromStdString(description), QString::fromStdString(caption),
                   MB_OK | MB_ICONWARNING);
    } catch (...) {
        // Reporting must not fail in its turn; the slot's failure is then lost, the program goes on.
    }
}

}  // namespace orvane
