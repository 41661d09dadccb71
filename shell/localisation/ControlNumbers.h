#pragma once
// Controls and menu commands addressed by number, as the dialog templates and menus number
// them, and their texts.
//
// Texts set here are always plain text: a text that comes from a file never turns into markup.
#include <optional>
#include <string>

class QObject;
class QWidget;

namespace shell {

void SetControlNumber(QObject* object, int number);
std::optional<int> ControlNumber(const QObject* object);

// The child control of the dialog with that number; null when there is none.
QWidget* FindControl(const QWidget* dialog, int number);

// A window's caption, or a control's text (label, button, line edit, group box, editable combo
// box).
std::string WindowText(const QWidget* widget);
void SetWindowText(QWidget* widget, const std::string& text);

}  // namespace shell
