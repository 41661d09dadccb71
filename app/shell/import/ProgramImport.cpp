#include "app/shell/import/ProgramImport.h"

#include <string>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kCaptionText = 174;
constexpr int kNoOutlineText = 61537;
constexpr int kMissingFileText = 61451;
// A drawing's text may run to pages; the box shows the start of each.
constexpr qsizetype kLongestName = 120;

// One line per kept name, each with the kind's text, then the count of the rest.
void AppendKind(QString& text, const kestrix::ImportProblems::Kind& kind, bool parenthesised, int textNumber) {
    const QString suffix = QString::fromStdString(ProgramText(textNumber));
    for (const std::string& name : kind.names) {
        QString quoted = QString::fromStdString(name);
        if (quoted.size() > kLongestName) quoted = quoted.left(kLongestName) + QChar(0x2026);
        if (!text.isEmpty()) text += '\n';
        text += parenthesised ? "(" + quoted + ")" + suffix : quoted + suffix;
    }
    const auto rest = kind.count - static_cast<int64_t>(kind.names.size());
    if (rest > 0) text += QString("\n... (+%1)").arg(rest);
}

}  // namespace

kestrix::FileFormatFactory MakeProgramFormatFactory() {
    kestrix::FileFormatFactory factory;
    factory.rules = kestrix::ReaderRules::Program;
    factory.problemReport = &ReportImportProblems;
    return factory;
}

void ReportImportProblems(const kestrix::ImportProblems& problems) {
    if (problems.Empty()) return;
    // The names come from the drawing: the message box shows them as plain text.
    QString text;
    AppendKind(text, problems.textsWithoutOutline, true, kNoOutlineText);
    AppendKind(text, problems.missingImageFiles, false, kMissingFileText);
    // The mark text's own message names the fonts and the folder to copy them into.
    for (const std::string& message : problems.missingFonts.names) {
        if (!text.isEmpty()) text += '\n';
        text += QString::fromStdString(message);
    }
    const unsigned icon = problems.missingImageFiles.count > 0 ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBox(nullptr, text, QString::fromStdString(ProgramText(kCaptionText)), MB_OK | icon);
}

}  // namespace orvane
