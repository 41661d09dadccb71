#pragma once
// What the drawing commands' dialogs and tools share: the standard buttons and the library string
// that captions their messages, the mouse buttons and keys of the window messages they are fed,
// the pixel tolerances of the pointer, and the texts of their edits.
#include <QLineEdit>
#include <QString>

#include <string>

#include "commands/base/library/KestrixModule.h"
#include "platform/base/Angles.h"
#include "platform/com/Types.h"

namespace kestrix {

inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
// The library string that captions the commands' message boxes.
inline constexpr int kCaptionText = 111;

inline constexpr LONG kLeftButton = 0;
inline constexpr LONG kRightButton = 1;
inline constexpr LONG kKeyC = 67;

// A press that moves the pointer farther than this, in pixels, drags.
inline constexpr double kDragPixels = 4.0;
// Points snap within this many pixels.
inline constexpr double kSnapPixels = 3.0;
using platform::kDegreesPerRadian;

inline std::string TextOf(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

inline void SetText(QLineEdit* edit, const std::string& text) {
    if (edit) edit->setText(QString::fromStdString(text));
}

// A number as an edit shows it: up to 15 significant digits.
inline QString DoubleText(double value) { return QString::number(value, 'g', 15); }

inline QString LibraryText(int number) { return QString::fromStdString(LibraryString(number)); }

}  // namespace kestrix
