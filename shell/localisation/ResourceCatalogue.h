#pragma once
// The built-in user-interface texts of one module: string tables, dialog templates and menus,
// each in English (1033) and Chinese (2052). Every module compiles its own catalogue in from a
// resource script (see ResourceScript.h and ShellResources.cmake).
#include <map>
#include <string>
#include <vector>

namespace shell {

constexpr int kEnglishLanguage = 1033;
constexpr int kChineseLanguage = 2052;

// The number of a control that nothing addresses (static labels); 0xFFFF in the old templates.
constexpr int kUnnumberedControl = -1;

enum class ControlKind {
    Label,
    PushButton,
    DefaultPushButton,
    Edit,
    ComboBox,
    CheckBox,
    RadioButton,
    GroupBox,
    Slider,
    // A label whose text keeps to its right edge.
    RightLabel,
    // A list in rows and columns (a table view); its owner gives it its model.
    ListView,
    // A list of single-line items, one column.
    ListBox,
};

// Positions and sizes are in dialog units: a quarter of the average character width across,
// an eighth of the character height down.
struct DialogControl {
    ControlKind kind = ControlKind::Label;
    int number = kUnnumberedControl;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DialogTemplate {
    int number = 0;
    int language = kEnglishLanguage;
    std::string caption;
    int width = 0;
    int height = 0;
    std::vector<DialogControl> controls;
};

struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int number = 0;  // the command number of a command item
    std::string text;
    std::vector<MenuItem> items;  // the items of a popup
};

struct MenuTemplate {
    int number = 0;
    int language = kEnglishLanguage;
    std::vector<MenuItem> items;
};

// A key table: each entry a key sequence in Qt's portable text ("Ctrl+Shift+S", "F10") and the
// command it sends. Key tables are the same in every language.
struct Accelerator {
    std::string keys;
    int command = 0;
};

struct AcceleratorTable {
    int number = 0;
    std::vector<Accelerator> entries;
};

class ResourceCatalogue {
public:
    using StringTable = std::map<int, std::string>;

    // Adding returns false when the catalogue already holds that resource in that language.
    bool AddString(int language, int number, std::string text);
    bool AddDialog(DialogTemplate dialog);
    bool AddMenu(MenuTemplate menu);
    bool AddAccelerators(AcceleratorTable table);

    // Lookups in the wanted language, else in English, else in the first language that has the
    // resource; null when no language has it.
    const std::string* FindString(int number, int language) const;
    const DialogTemplate* FindDialog(int number, int language) const;
    const MenuTemplate* FindMenu(int number, int language) const;
    const AcceleratorTable* FindAccelerators(int number) const;

    // Every string number of any language, ascending.
    std::vector<int> StringNumbers() const;

    // Tables by language, ascending; dialogs and menus in the order they were added.
    const std::map<int, StringTable>& StringTables() const { return strings_; }
    const std::vector<DialogTemplate>& Dialogs() const { return dialogs_; }
    const std::vector<MenuTemplate>& Menus() const { return menus_; }

private:
    std::map<int, StringTable> strings_;
    std::vector<DialogTemplate> dialogs_;
    std::vector<MenuTemplate> menus_;
    std::vector<AcceleratorTable> accelerators_;
};

}  // namespace shell
