#pragma once
// The text form in which a module writes its built-in texts:
//
//   // a comment runs to the end of its line
//   LANGUAGE 1033                        the language of the resources that follow
//   STRINGTABLE
//   BEGIN
//       128 "Calculating data, please wait"
//   END
//   DIALOG 30729 242 46 "Processing Data"          number, width, height, caption
//   BEGIN
//       LTEXT         561  16  7 219 10 ""          kind, number, x, y, width, height, text
//       DEFPUSHBUTTON 1191 92 23  57 16 "Cancel"
//   END
//   MENU 248
//   BEGIN
//       POPUP "&File"
//       BEGIN
//           MENUITEM 6001 "&New\tCtrl+N"
//           SEPARATOR
//       END
//   END
//   ACCELERATORS 248                      a key table, the same in every language
//   BEGIN
//       "Ctrl+N" 6001                    keys (Qt's portable text), command number
//   END
//
// Control kinds: LTEXT, RTEXT (right-aligned), PUSHBUTTON, DEFPUSHBUTTON, EDITTEXT, COMBOBOX,
// CHECKBOX, RADIOBUTTON, GROUPBOX, SLIDER, LISTVIEW (rows and columns), LISTBOX (one column); a control that nothing
// addresses has the number -1. Texts are UTF-8 in double quotes, with the escapes \n, \t, \" and \\.
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/localisation/ResourceCatalogue.h"

namespace shell {

class ResourceScriptError : public std::runtime_error {
public:
    ResourceScriptError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

// How deep popups may nest in a menu. Real menus nest two or three deep; every reader of a menu
// walks it recursively, so a script from a damaged module must not nest without end.
inline constexpr int kMostNestedPopups = 16;

// Throws ResourceScriptError at the first mistake, naming its line.
ResourceCatalogue ParseResourceScript(std::string_view script);

}  // namespace shell
