#pragma once
// The library's message boxes, shown through the modal door. The texts of the screen's own
// failures are shown as they stand in every language.
#include <string>

namespace halftone {

inline constexpr const char* kUnknownImage = "Unknow Image !";
inline constexpr const char* kMemoryError = "内存分配错误!";
inline constexpr const char* kNoFolder = "取系统参数文件路径出错!";
inline constexpr const char* kNoPictureLoaded = "No picture is loaded for the halftone: load one first.";
inline constexpr const char* kNotSetUp = "The halftone has not been set up for the loaded picture.";
inline constexpr const char* kBadDotSize = "The dot size must be 1, 2 or 3.";
inline constexpr const char* kNotWritten = "The halftone bitmap could not be written: ";

// A box with one OK button; without a window system (no QApplication) nothing is shown.
void ShowHalftoneBox(const std::string& text, unsigned icon);

}  // namespace halftone
