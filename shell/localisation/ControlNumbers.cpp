/*
 * Keeps a control's number as a dynamic Qt property and moves text between UTF-8 strings and the
 * Qt widget that shows it. SetControlNumber writes the property on a widget or a menu action, and
 * FindControl later finds a dialog's widget by it. WindowText and SetWindowText test the widget's
 * class in the same order, so that a text set is read back from the same place. A top-level window
 * is tested first: its text is its title, whatever its class.
 */
#include "shell/localisation/ControlNumbers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace shell {

namespace {

constexpr const char* kControlNumberProperty = "orvaneControlNumber";

// Qt reads "[*]" in a window title as the place of the modified mark; doubled, it shows as is.
QString TitleForQt(QString title) { return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }
// Undoes the doubling when a title is read back: "a[*]b" is held by Qt as "a[*][*]b" and comes
// back as "a[*]b".
QString TitleFromQt(QString title) { return title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")); }

}  // namespace

void SetControlNumber(QObject* object, int number) { object->setProperty(kControlNumberProperty, number); }

// A property that was never set reads as an invalid QVariant, which keeps "no number" apart from
// the number 0.
std::optional<int> ControlNumber(const QObject* object) {
    const QVariant number = object->property(kControlNumberProperty);
    if (!number.isValid()) return std::nullopt;
    return number.toInt();
}

// The search goes down through nested widgets, so a control inside a group box is found too; the
// first match wins. A widget without a number gives an empty optional, which equals no int.
QWidget* FindControl(const QWidget* dialog, int number) {
    if (!dialog) return nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (ControlNumber(child) == number) return child;
    }
    return nullptr;
}

std::string WindowText(const QWidget* widget) {
    QString text;
    if (widget->isWindow()) {
        text = TitleFromQt(widget->windowTitle());
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        text = edit->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        text = group->title();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        text = combo->currentText();
    }
    return text.toStdString();
}

void SetWindowText(QWidget* widget, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (widget->isWindow()) {
        widget->setWindowTitle(TitleForQt(value));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // By default a QLabel guesses the format from the text, and "<b>x</b>" would show as a
        // bold x.
        label->setTextFormat(Qt::PlainText);
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
        combo->setEditText(value);
    }
}

}  // namespace shell
