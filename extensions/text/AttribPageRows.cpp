/*
 * Turns plain C++ values into the COM strings, flags and string arrays that IUxAttribEditManager
 * takes, with one call to the bar per row. The page name is converted once, in the constructor,
 * and goes along as the first argument of every call. Codes and values are converted from UTF-8,
 * while captions are looked up by number when the row is added. The bar is held as a plain pointer
 * without a reference, so it must outlive this object.
 */
#include "extensions/text/AttribPageRows.h"

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/text/MarrowbyModule.h"

namespace marrowby {

using kestrix::Call;

namespace {

com::Bstr AttribText(const std::string& text) { return com::Bstr::FromUtf8(text); }
com::Bstr CaptionText(int number) { return com::Bstr::FromUtf8(LibraryString(number)); }

com::ComPtr<IArrayString> AttribStringList(const std::vector<std::string>& names) {
    auto list = kestrix::CreateCoreObject<IArrayString>(CLSID_ArrayString);
    for (const std::string& name : names) Call(list, &IArrayString::Add, AttribText(name).Get());
    return list;
}

}  // namespace

// Both bounds are tested on the signed value before the cast, since -1 would become a huge
// std::size_t. With three names, 2 gives the last one; 3 and -1 give an empty text.
std::string ItemOr(const std::vector<std::string>& names, long long index) {
    return index >= 0 && index < static_cast<long long>(names.size()) ? names[static_cast<std::size_t>(index)] : "";
}

AttribPageRows::AttribPageRows(IUxAttribEditManager* bar, const char* page) : bar_(bar), page_(AttribText(page)) {}

void AttribPageRows::Page(int title) const {
    // The temporary strings live until the whole statement ends, so the raw pointers from Get()
    // stay valid during the call. The other rows rely on this too.
    Call(bar_, &IUxAttribEditManager::AddPage, page_.Get(), CaptionText(title).Get());
}

void AttribPageRows::Title(int title) const {
    Call(bar_, &IUxAttribEditManager::AddTitle, page_.Get(), CaptionText(title).Get());
}

void AttribPageRows::Check(const char* code, int caption, std::int32_t value) const {
    // VARIANT_TRUE is -1, so the number is mapped, not cast: 1 and 5 both become VARIANT_TRUE, 0
    // becomes VARIANT_FALSE.
    Call(bar_, &IUxAttribEditManager::AddCheck, page_.Get(), AttribText(code).Get(), CaptionText(caption).Get(),
         static_cast<VARIANT_BOOL>(value ? VARIANT_TRUE : VARIANT_FALSE));
}

void AttribPageRows::Text(const char* code, int caption, const std::string& value) const {
    Call(bar_, &IUxAttribEditManager::AddStringValue, page_.Get(), AttribText(code).Get(), CaptionText(caption).Get(),
         AttribText(value).Get());
}

void AttribPageRows::MultiText(const char* code, int caption, const std::string& value) const {
    Call(bar_, &IUxAttribEditManager::AddMultiString, page_.Get(), AttribText(code).Get(), CaptionText(caption).Get(),
         AttribText(value).Get());
}

void AttribPageRows::List(const char* code, int caption, const std::vector<std::string>& names,
                          long long current) const {
    // An index outside the names reaches the text overload as an empty current value.
    List(code, caption, names, ItemOr(names, current));
}

void AttribPageRows::List(const char* code, int caption, const std::vector<std::string>& names,
                          const std::string& current) const {
    Call(bar_, &IUxAttribEditManager::AddList, page_.Get(), AttribText(code).Get(), CaptionText(caption).Get(),
         AttribStringList(names).Get(), AttribText(current).Get());
}

void AttribPageRows::Button(const char* code, int caption, const std::string& value) const {
    Call(bar_, &IUxAttribEditManager::AddButton, page_.Get(), AttribText(code).Get(), CaptionText(caption).Get(),
         AttribText(value).Get());
}

}  // namespace marrowby
