/*
 * Stands in for the bar so that a test can see what an edited object fills in, without any window.
 * Binding an object through SetUxAttribObjectID hands it this bar, and its Add calls then append
 * to one flat list of rows, each carrying its page code. Tests read that list through Codes, Find
 * and Value, and the journal through CountCalls. The journal takes the activating calls,
 * SetAttribValue, DeleteAllAttrib and SetAttribObjectID; the Add calls show only in pages and
 * rows.
 */
#pragma once
// An attribute bar in memory: the pages and rows an edited object adds, in order, with the values
// written into them, and a journal of every call. Pages keep their order; DeleteAllAttrib empties a
// page and keeps it; SetActivePage switches only to a page that exists, and GetActivePage answers
// the first page while none was chosen, as the real bar does.
#include <algorithm>
#include <string>
#include <vector>

#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/Object.h"

namespace testing_support {

class RecordingAttribBar final : public com::Object<com::NoModule, IUxAttribEditManager> {
public:
    struct Row {
        // kind is "title", "string", "check", "list", "multi" or "button"; a check keeps its value
        // as "1" or "0".
        std::string page, kind, code, caption, value;
        std::vector<std::string> items = {};  // of a list row
    };

    std::vector<std::string> pages;
    std::vector<Row> rows;
    std::vector<std::string> calls;  // "SetActivePage Common", "SetActiveAttrib Common IsArray", ...
    std::string active;
    // Only a failing code counts; with any success code the row is added as usual.
    HRESULT failAddString = S_OK;  // answered by AddStringValue when set

    // The codes of a page's rows in order ("" for titles).
    std::vector<std::string> Codes(const std::string& page) const {
        std::vector<std::string> codes;
        for (const Row& row : rows)
            if (row.page == page) codes.push_back(row.code);
        return codes;
    }
    const Row* Find(const std::string& page, const std::string& code) const {
        // Titles are stored with an empty code, so an empty code finds nothing. Of rows with the
        // same page and code the first is returned.
        for (const Row& row : rows)
            if (row.page == page && row.code == code && !code.empty()) return &row;
        return nullptr;
    }
    std::string Value(const std::string& page, const std::string& code) const {
        const Row* row = Find(page, code);
        return row ? row->value : "<none>";
    }
    size_t CountCalls(const std::string& prefix) const {
        // Matches at the start of the entry only: "SetActive" counts both SetActivePage and
        // SetActiveAttrib entries, while "SetActivePage " with its space counts just the former.
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    HRESULT Create(OLE_HANDLE, LONG, LONG, UINT, UINT, LONG* made) override {
        if (made) *made = 1;
        return S_OK;
    }
    HRESULT SetUxAttribObjectID(IUxAttribEdit* edited) override {
        // The previous object hears of the loss before its pages and rows are cleared, so it can
        // still read them in LostFocus.
        if (edited_) edited_->LostFocus();
        pages.clear();
        rows.clear();
        edited_ = com::ComPtr<IUxAttribEdit>(edited);
        // The object gets the bar first and is asked to update only if it accepted it; a null
        // argument just unbinds and leaves the bar empty.
        if (edited_ && SUCCEEDED(edited_->SetFoucs(this))) edited_->UpdateData(VARIANT_FALSE);
        return S_OK;
    }
    // Plain edited objects are the real bar's business; no test of an edited object binds one here.
    HRESULT SetAttribObjectID(PlainAttribEdit*) override {
        calls.push_back("SetAttribObjectID");
        return E_NOTIMPL;
    }
    HRESULT SetActivePage(BSTR page) override {
        const std::string code = Text(page);
        calls.push_back("SetActivePage " + code);
        if (std::find(pages.begin(), pages.end(), code) != pages.end()) active = code;
        return S_OK;
    }
    HRESULT GetActivePage(BSTR* page) override {
        std::string code = active;
        // With pages "A" and "B" and none chosen the answer is "A"; without pages it is an empty
        // string.
        if (code.empty() && !pages.empty()) code = pages.front();
        *page = com::AllocBstrFromUtf8(code);
        return S_OK;
    }
    HRESULT AddPage(BSTR page, BSTR) override {
        // Adding a page again changes nothing, so it keeps its first position.
        if (std::find(pages.begin(), pages.end(), Text(page)) == pages.end()) pages.push_back(Text(page));
        return S_OK;
    }
    HRESULT AddTitle(BSTR page, BSTR title) override { return Add({Text(page), "title", "", Text(title), ""}); }
    HRESULT AddStringValue(BSTR page, BSTR code, BSTR title, BSTR value) override {
        // A refused call leaves no row behind, which lets a test see how the edited object handles
        // the failure.
        if (FAILED(failAddString)) return failAddString;
        return Add({Text(page), "string", Text(code), Text(title), Text(value)});
    }
    HRESULT AddCheck(BSTR page, BSTR code, BSTR title, VARIANT_BOOL on) override {
        return Add({Text(page), "check", Text(code), Text(title), on ? "1" : "0"});
    }
    HRESULT AddList(BSTR page, BSTR code, BSTR title, IArrayString* items, BSTR value) override {
        Row row{Text(page), "list", Text(code), Text(title), Text(value), {}};
        LONG count = 0;
        // A null list leaves the count at 0 and gives a row without items.
        if (items) items->GetCount(&count);
        for (LONG k = 0; k < count; ++k) {
            com::Bstr item;
            items->GetAt(k, item.Out());
            row.items.push_back(item.Utf8());
        }
        return Add(std::move(row));
    }
    HRESULT AddMultiString(BSTR page, BSTR code, BSTR title, BSTR value) override {
        return Add({Text(page), "multi", Text(code), Text(title), Text(value)});
    }
    // Colour rows are accepted but leave no trace in rows or the journal.
    HRESULT AddColor(BSTR, BSTR, uint32_t, VARIANT_BOOL) override { return S_OK; }
    HRESULT AddColorList(BSTR, BSTR, BSTR, IArrayLong*, LONG) override { return S_OK; }
    HRESULT AddButton(BSTR page, BSTR code, BSTR title, BSTR value) override {
        return Add({Text(page), "button", Text(code), Text(title), Text(value)});
    }
    // Both deletions report success and leave rows and pages as they are.
    HRESULT DeleteAttribValue(BSTR, BSTR) override { return S_OK; }
    HRESULT DeleteAttribPage(BSTR) override { return S_OK; }
    HRESULT DeleteAllAttrib(BSTR page) override {
        const std::string code = Text(page);
        calls.push_back("DeleteAllAttrib " + code);
        std::erase_if(rows, [&](const Row& row) { return row.page == code; });
        return S_OK;
    }
    HRESULT DeleteAllPage() override {
        pages.clear();
        rows.clear();
        // Releases the object without calling LostFocus, unlike a rebinding. This also breaks the
        // reference cycle with an object that holds on to the bar.
        edited_ = nullptr;
        return S_OK;
    }
    HRESULT GetAttribValue(BSTR page, BSTR code, BSTR* value) override {
        *value = com::AllocBstrFromUtf8(Value(Text(page), Text(code)));
        return S_OK;
    }
    HRESULT SetAttribValue(BSTR page, BSTR code, BSTR value) override {
        calls.push_back("SetAttribValue " + Text(page) + " " + Text(code) + " " + Text(value));
        // Writes into every matching row, and the edited object is not told of the change. A code
        // no row has is still journaled and still answers S_OK.
        for (Row& row : rows)
            if (row.page == Text(page) && row.code == Text(code)) row.value = Text(value);
        return S_OK;
    }
    HRESULT SetActiveAttrib(BSTR page, BSTR code) override {
        calls.push_back("SetActiveAttrib " + Text(page) + " " + Text(code));
        return S_OK;
    }

private:
    static std::string Text(BSTR text) { return com::BstrToUtf8(text); }
    HRESULT Add(Row row) {
        // Rows are neither checked against pages nor merged: adding the same code twice gives two
        // rows.
        rows.push_back(std::move(row));
        return S_OK;
    }

    com::ComPtr<IUxAttribEdit> edited_;
};

}  // namespace testing_support
