#pragma once
// The controller tools' message texts by number, in Chinese and English. "\n" in a text is a line
// break. The USB link library keeps the same table without the USB driver's version label.
#include <string>

namespace kmxtext {

// The text of `number`: Chinese when `localised` is true and the system's language is 2052,
// English otherwise; empty for a number the table does not hold. `withUsbDriverLabel` false
// leaves out text 3006, as the link library's copy does.
std::string ControllerText(int number, bool localised, bool withUsbDriverLabel = true);

}  // namespace kmxtext
