/*
 * Turns a dialog field's text into a finite double. ReadNumberField parses through ReadTypedNumber
 * and, on failure, has RefuseNumberField warn the user, so a caller given nullopt need not show a
 * message itself.
 */
#include "commands/base/library/TypedNumbers.h"

#include <QLineEdit>
#include <QWidget>

#include <charconv>
#include <cmath>

#include "commands/base/library/KestrixModule.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

bool IsTypedBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<double> ReadTypedNumber(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsTypedBlank(text[begin])) ++begin;
    while (end > begin && IsTypedBlank(text[end - 1])) --end;
    // from_chars takes no leading plus, so it is skipped here: " +2.5 " gives 2.5, a lone "+"
    // nothing.
    if (begin < end && text[begin] == '+') ++begin;
    if (begin == end) return std::nullopt;
    double value = 0;
    // Parsing ignores the locale and must consume everything: "1,5" stops at the comma and is
    // refused, not read as 1.
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
    // from_chars reads "nan" and "inf" as numbers; a typed value must be one the drawing can hold.
    if (error != std::errc() || stop != text.data() + end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> ReadNumberField(QWidget* dialog, QLineEdit* field, NumberRange range) {
    const auto value = ReadTypedNumber(field ? field->text().toStdString() : std::string());
    // Zero passes in either case; a null field was read as empty text and is refused.
    if (value && (range == NumberRange::kAny || *value >= 0.0)) return value;
    RefuseNumberField(dialog, field);
    return std::nullopt;
}

void RefuseNumberField(QWidget* dialog, QLineEdit* field) {
    MessageBox(dialog, QString::fromStdString(LibraryString(kEnterNumberText)),
               dialog ? dialog->windowTitle() : QString(), MB_OK | MB_ICONEXCLAMATION);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

}  // namespace kestrix
