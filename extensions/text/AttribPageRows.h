#pragma once
// The rows of one page of the attribute bar, as an entity that edits itself adds them: captions
// and page titles are string-table texts of this library, fetched by number in the program's
// language. Raises com::ComError when the bar fails a call.
#include <cstdint>
#include <string>
#include <vector>

#include "core/interfaces/LibraryContracts.h"
#include "platform/com/Bstr.h"

namespace marrowby {

// The item at `index`, or an empty text for an index without an item.
std::string ItemOr(const std::vector<std::string>& names, long long index);

class AttribPageRows {
public:
    AttribPageRows(IUxAttribEditManager* bar, const char* page);

    void Page(int title) const;
    void Title(int title) const;
    void Check(const char* code, int caption, std::int32_t value) const;
    void Text(const char* code, int caption, const std::string& value) const;
    void MultiText(const char* code, int caption, const std::string& value) const;
    void List(const char* code, int caption, const std::vector<std::string>& names, long long current) const;
    // A list whose current value is a text, shown even when no item carries it.
    void List(const char* code, int caption, const std::vector<std::string>& names, const std::string& current) const;
    void Button(const char* code, int caption, const std::string& value) const;

private:
    IUxAttribEditManager* bar_;
    com::Bstr page_;
};

}  // namespace marrowby
