/*
 * Turns a resource script into a ResourceCatalogue in a single pass. The tokenizer cuts the script
 * into words and quoted texts, and the parser holds one token of lookahead and descends through
 * one method for each kind of resource, adding every finished resource to the catalogue. Any
 * mistake throws ResourceScriptError out of the whole parse, so a caller gets either a complete
 * catalogue or none. The language in force is parser state that carries over from one resource to
 * the next.
 */
#include "shell/localisation/ResourceScript.h"

#include <charconv>
#include <optional>
#include <utility>

namespace shell {

ResourceScriptError::ResourceScriptError(int line, const std::string& message)
    : std::runtime_error("resource script line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

// The kind keeps a quoted "END" apart from the word END, and an empty text apart from the end of
// the script. A default token is the end token.
struct Token {
    enum class Kind { Word, Text, End };
    Kind kind = Kind::End;
    std::string value;
    int line = 1;
};

// Views the script without copying it, so the script must outlive the tokenizer; the tokens hold
// copies of their own. Once the script is used up, Next returns an end token however often it is
// called.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view script) : script_(script) {}

    Token Next() {
        SkipBlanksAndComments();
        Token token;
        // Taken after the blanks are skipped, so that it is the line the token stands on and not
        // the line where the previous one ended.
        token.line = line_;
        if (position_ >= script_.size()) return token;
        if (script_[position_] == '"') {
            token.kind = Token::Kind::Text;
            token.value = ReadText();
        } else {
            token.kind = Token::Kind::Word;
            token.value = ReadWord();
        }
        return token;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanksAndComments() {
        while (position_ < script_.size()) {
            const char c = script_[position_];
            // The comment branch below stops in front of the newline, so that this line counts it
            // on the next round.
            if (c == '\n') ++line_;
            if (IsBlank(c)) {
                ++position_;
            } else if (script_.substr(position_, 2) == "//") {
                while (position_ < script_.size() && script_[position_] != '\n') ++position_;
            } else {
                return;
            }
        }
    }

    // A word ends at a blank or a quote, so LTEXT"a" is a word and a text even without a space. A
    // "//" inside a word does not start a comment: a//b is one word.
    std::string ReadWord() {
        const size_t start = position_;
        while (position_ < script_.size() && !IsBlank(script_[position_]) && script_[position_] != '"') ++position_;
        return std::string(script_.substr(start, position_ - start));
    }

    // A text has to close on the line it opens on, since a raw newline throws and a backslash
    // before one is an unknown escape. That is why line_ needs no counting here. A line break
    // within a text is written as the escape \n.
    std::string ReadText() {
        const int startLine = line_;
        std::string text;
        ++position_;  // the opening quote
        while (position_ < script_.size()) {
            const char c = script_[position_++];
            if (c == '"') return text;
            if (c == '\n') throw ResourceScriptError(startLine, "text not closed on its line");
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the script's last character has nothing to escape and ends in the
            // "not closed" error below.
            if (position_ >= script_.size()) break;
            text += Unescape(script_[position_++]);
        }
        throw ResourceScriptError(startLine, "text not closed");
    }

    char Unescape(char escaped) const {
        switch (escaped) {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case '"':
            return '"';
        case '\\':
            return '\\';
        default:
            throw ResourceScriptError(line_, std::string("unknown escape \\") + escaped);
        }
    }

    std::string_view script_;
    size_t position_ = 0;
    int line_ = 1;
};

// Between calls current_ is the next token not yet consumed; the constructor reads the first one.
// The Expect methods check it, take its value and only then advance, and they throw without
// advancing when it does not fit.
class Parser {
public:
    explicit Parser(std::string_view script) : tokens_(script) { Advance(); }

    ResourceCatalogue Parse() {
        while (current_.kind != Token::Kind::End) {
            const Token keyword = ExpectWord();
            if (keyword.value == "LANGUAGE") {
                language_ = ExpectNumber();
            } else if (keyword.value == "STRINGTABLE") {
                ParseStringTable();
            } else if (keyword.value == "DIALOG") {
                ParseDialog(keyword.line);
            } else if (keyword.value == "MENU") {
                ParseMenu(keyword.line);
            } else if (keyword.value == "ACCELERATORS") {
                ParseAccelerators(keyword.line);
            } else {
                throw ResourceScriptError(keyword.line, "unknown resource '" + keyword.value + "'");
            }
        }
        // A member is not moved by a plain return, hence the explicit move. It empties the
        // parser's catalogue, so a parser serves for one Parse.
        return std::move(catalogue_);
    }

private:
    void Advance() { current_ = tokens_.Next(); }

    bool AtWord(std::string_view word) const { return current_.kind == Token::Kind::Word && current_.value == word; }

    Token ExpectWord() {
        if (current_.kind != Token::Kind::Word) throw Error("a word expected");
        Token token = std::move(current_);
        Advance();
        return token;
    }

    void Expect(std::string_view word) {
        if (!AtWord(word)) throw Error(std::string(word) + " expected");
        Advance();
    }

    // The whole word must be a decimal number that fits an int: "-1" passes, while "+1", "0x10"
    // and "12a" are refused, and so is an overflowing value. The reference to the token's text is
    // used up before Advance replaces the token.
    int ExpectNumber() {
        if (current_.kind != Token::Kind::Word) throw Error("a number expected");
        int value = 0;
        const std::string& text = current_.value;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            throw Error("a number expected, not '" + text + "'");
        Advance();
        return value;
    }

    std::string ExpectText() {
        if (current_.kind != Token::Kind::Text) throw Error("a quoted text expected");
        std::string text = std::move(current_.value);
        Advance();
        return text;
    }

    ResourceScriptError Error(const std::string& message) const { return ResourceScriptError(current_.line, message); }

    void ParseStringTable() {
        Expect("BEGIN");
        // A script that ends before END does not loop here: the end token is not a word, so
        // ExpectNumber throws. The other BEGIN blocks end the same way, through the first Expect
        // call of their loop.
        while (!AtWord("END")) {
            // Kept because current_ has moved past the entry by the time a duplicate is noticed,
            // and Error would name a later line.
            const int line = current_.line;
            const int number = ExpectNumber();
            if (!catalogue_.AddString(language_, number, ExpectText()))
                throw ResourceScriptError(line, "string " + std::to_string(number) + " given twice");
        }
        Advance();
    }

    void ParseDialog(int line) {
        DialogTemplate dialog;
        dialog.language = language_;
        dialog.number = ExpectNumber();
        dialog.width = ExpectNumber();
        dialog.height = ExpectNumber();
        dialog.caption = ExpectText();
        Expect("BEGIN");
        while (!AtWord("END")) dialog.controls.push_back(ParseControl());
        Advance();
        // Copied out for the message, as the dialog itself has been moved from by then.
        const int number = dialog.number;
        if (!catalogue_.AddDialog(std::move(dialog)))
            throw ResourceScriptError(line, "dialog " + std::to_string(number) + " given twice");
    }

    DialogControl ParseControl() {
        static const std::pair<std::string_view, ControlKind> kinds[] = {
            {"LTEXT", ControlKind::Label},
            {"PUSHBUTTON", ControlKind::PushButton},
            {"DEFPUSHBUTTON", ControlKind::DefaultPushButton},
            {"EDITTEXT", ControlKind::Edit},
            {"COMBOBOX", ControlKind::ComboBox},
            {"CHECKBOX", ControlKind::CheckBox},
            {"RADIOBUTTON", ControlKind::RadioButton},
            {"GROUPBOX", ControlKind::GroupBox},
            {"SLIDER", ControlKind::Slider},
            {"RTEXT", ControlKind::RightLabel},
            {"LISTVIEW", ControlKind::ListView},
            {"LISTBOX", ControlKind::ListBox},
        };
        const Token kindWord = ExpectWord();
        DialogControl control;
        // A separate flag is needed because the control's kind holds some value even when no word
        // matched. Words are compared whole and with case, so "ltext" is unknown.
        bool known = false;
        for (const auto& [word, kind] : kinds) {
            if (word == kindWord.value) {
                control.kind = kind;
                known = true;
            }
        }
        if (!known) throw ResourceScriptError(kindWord.line, "unknown control '" + kindWord.value + "'");
        control.number = ExpectNumber();
        control.x = ExpectNumber();
        control.y = ExpectNumber();
        control.width = ExpectNumber();
        control.height = ExpectNumber();
        control.text = ExpectText();
        return control;
    }

    void ParseMenu(int line) {
        MenuTemplate menu;
        menu.language = language_;
        menu.number = ExpectNumber();
        menu.items = ParseMenuItems(0);
        const int number = menu.number;
        if (!catalogue_.AddMenu(std::move(menu)))
            throw ResourceScriptError(line, "menu " + std::to_string(number) + " given twice");
    }

    void ParseAccelerators(int line) {
        AcceleratorTable table;
        table.number = ExpectNumber();
        Expect("BEGIN");
        while (!AtWord("END")) {
            Accelerator accelerator;
            accelerator.keys = ExpectText();
            accelerator.command = ExpectNumber();
            table.entries.push_back(std::move(accelerator));
        }
        Advance();
        const int number = table.number;
        if (!catalogue_.AddAccelerators(std::move(table)))
            throw ResourceScriptError(line, "key table " + std::to_string(number) + " given twice");
    }

    // Reads one BEGIN to END block and calls itself for the block of each popup. popupDepth is the
    // number of popups around this block, 0 for the menu's own.
    std::vector<MenuItem> ParseMenuItems(int popupDepth) {
        Expect("BEGIN");
        std::vector<MenuItem> items;
        while (!AtWord("END")) {
            const Token keyword = ExpectWord();
            MenuItem item;
            if (keyword.value == "MENUITEM") {
                item.number = ExpectNumber();
                item.text = ExpectText();
            } else if (keyword.value == "SEPARATOR") {
                item.kind = MenuItem::Kind::Separator;
            } else if (keyword.value == "POPUP") {
                // Checked before the recursion, which bounds the stack a script can use. With a
                // limit of 16, sixteen popups inside one another are accepted and the seventeenth
                // throws.
                if (popupDepth == kMostNestedPopups)
                    throw ResourceScriptError(keyword.line, "popups nested too deeply");
                item.kind = MenuItem::Kind::Popup;
                item.text = ExpectText();
                item.items = ParseMenuItems(popupDepth + 1);
            } else {
                throw ResourceScriptError(keyword.line, "unknown menu item '" + keyword.value + "'");
            }
            items.push_back(std::move(item));
        }
        Advance();
        return items;
    }

    Tokenizer tokens_;
    Token current_;
    // Resources ahead of the first LANGUAGE line count as English. Key tables do not use this
    // value.
    int language_ = kEnglishLanguage;
    ResourceCatalogue catalogue_;
};

}  // namespace

ResourceCatalogue ParseResourceScript(std::string_view script) { return Parser(script).Parse(); }

}  // namespace shell
