/*
 * Keeps an ordered list of name and value strings that callers reach by index or by name, copy,
 * and store in a stream. Names are normalised before they reach the list, so lookups ignore the
 * case of ASCII letters. The list pairs a vector, which holds the order, with a map from name to
 * position, and each change must keep the two in step. Copying from another list and reading a
 * record both fill a separate list first and put it in place only on success.
 */
#include "core/model/document/ExternAttrib.h"

#include "core/base/StoredValues.h"

namespace ux {

namespace {

// An exact copy of a string argument (embedded nulls kept); null stays null.
HRESULT CopyString(BSTR source, com::Bstr* copy) {
    // A null source is a valid value and succeeds; only a null copy of a source that was not null
    // means that memory ran out.
    copy->Reset(source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr);
    return source && copy->IsNull() ? E_OUTOFMEMORY : S_OK;
}

HRESULT CopyOut(const com::Bstr& source, BSTR* out) {
    *out = source.Copy();
    return !source.IsNull() && !*out ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

// Only a to z change, whatever the locale: "Été1b" becomes "Été1B", with the accented letters left
// as they are.
std::u16string NormaliseAttribName(BSTR name) {
    std::u16string normalised(com::BstrView(name));
    for (char16_t& c : normalised)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return normalised;
}

const std::vector<ExternAttrib::Pair>& ExternAttrib::PairList::Pairs() const {
    // Gives callers a real vector to refer to while no body exists; the body is made by the first
    // Set that adds a pair.
    static const std::vector<Pair> kNone;
    return body_ ? body_->pairs : kNone;
}

// Expects a normalised name. The pointer leads into the vector, so it holds only until the list
// changes.
const ExternAttrib::Pair* ExternAttrib::PairList::Find(const std::u16string& name) const {
    if (!body_) return nullptr;
    const auto found = body_->positions.find(name);
    return found == body_->positions.end() ? nullptr : &body_->pairs[found->second];
}

void ExternAttrib::PairList::Set(std::u16string name, com::Bstr value) {
    // A name already present keeps its position and takes the new value. Modify moves the value
    // out only when it finds the name, so it is still whole for the push below.
    if (name.empty() || Modify(name, value)) return;
    if (!body_) body_ = std::make_unique<Body>();
    auto& pairs = body_->pairs;
    // The name is copied here because the map takes the original afterwards.
    pairs.push_back({com::Bstr(name), std::move(value)});
    try {
        body_->positions.emplace(std::move(name), pairs.size() - 1);
    } catch (...) {
        // If the map cannot take the name, the pair goes too; otherwise it would be listed by
        // index but never found by name.
        pairs.pop_back();
        throw;
    }
}

bool ExternAttrib::PairList::Modify(const std::u16string& name, com::Bstr& value) {
    if (!body_) return false;
    const auto found = body_->positions.find(name);
    if (found == body_->positions.end()) return false;
    body_->pairs[found->second].value = std::move(value);
    return true;
}

void ExternAttrib::PairList::Remove(const std::u16string& name) {
    if (!body_) return;
    auto& positions = body_->positions;
    const auto found = positions.find(name);
    if (found == positions.end()) return;
    const size_t at = found->second;
    positions.erase(found);
    body_->pairs.erase(body_->pairs.begin() + static_cast<std::ptrdiff_t>(at));
    // The pairs behind the gap have moved down by one. With A, B, C at 0, 1, 2, removing A leaves
    // B at 0 and C at 1.
    for (auto& entry : positions)
        if (entry.second > at) --entry.second;
}

HRESULT ExternAttrib::SetAttrib(BSTR strFieldName, BSTR strFieldValue) {
    return com::GuardCall([&] {
        com::Bstr value;
        const HRESULT hr = CopyString(strFieldValue, &value);
        // The value is copied first, so a failed copy leaves the list as it was.
        if (SUCCEEDED(hr)) list_.Set(NormaliseAttribName(strFieldName), std::move(value));
        return hr;
    });
}

HRESULT ExternAttrib::RemoveAttrib(BSTR strFieldName) {
    return com::GuardCall([&] {
        list_.Remove(NormaliseAttribName(strFieldName));
        return S_OK;
    });
}

// Unlike SetAttrib, this never adds a pair: an unknown name changes nothing and still returns
// S_OK.
HRESULT ExternAttrib::ModifyAttrib(BSTR strFieldName, BSTR strFieldValue) {
    return com::GuardCall([&] {
        com::Bstr value;
        const HRESULT hr = CopyString(strFieldValue, &value);
        if (SUCCEEDED(hr)) list_.Modify(NormaliseAttribName(strFieldName), value);
        return hr;
    });
}

HRESULT ExternAttrib::Clear() {
    list_ = PairList();
    return S_OK;
}

HRESULT ExternAttrib::get_Count(LONG* pVal) {
    if (pVal) *pVal = static_cast<LONG>(list_.Pairs().size());
    return S_OK;
}

// The strings handed out are copies that the caller must free.
HRESULT ExternAttrib::GetAttrib(LONG nIndex, BSTR* strFieldName, BSTR* strFieldValue) {
    if (!strFieldName) return E_POINTER;
    const auto& pairs = list_.Pairs();
    // An index outside the list is no error, but the outputs are not written, so the caller should
    // set them beforehand.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= pairs.size()) return S_OK;
    const Pair& pair = pairs[nIndex];
    // Both copies are made in locals, so the outputs are written only once nothing can fail any
    // more.
    BSTR name = nullptr, value = nullptr;
    HRESULT hr = CopyOut(pair.name, &name);
    if (SUCCEEDED(hr) && strFieldValue) hr = CopyOut(pair.value, &value);
    if (FAILED(hr)) {
        SysFreeString(name);
        return hr;
    }
    *strFieldName = name;
    if (strFieldValue) *strFieldValue = value;
    return S_OK;
}

// An unknown name gives S_OK and null, just as a name stored with a null value does.
HRESULT ExternAttrib::FindAttrib(BSTR strFileName, BSTR* strFieldValue) {
    if (!strFieldValue) return E_POINTER;
    *strFieldValue = nullptr;
    return com::GuardCall([&] {
        const Pair* pair = list_.Find(NormaliseAttribName(strFileName));
        return pair ? CopyOut(pair->value, strFieldValue) : S_OK;
    });
}

HRESULT ExternAttrib::ReadList(IExternAttrib* source, PairList* list) {
    LONG count = 0;
    HRESULT hr = source->get_Count(&count);
    // Collected apart from the target because the source may be the very object that owns it, and
    // so that a failure halfway leaves the target unchanged.
    PairList read;
    for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        com::Bstr name, value;
        hr = source->GetAttrib(i, name.Out(), value.Out());
        if (SUCCEEDED(hr)) read.Set(NormaliseAttribName(name), std::move(value));
    }
    if (SUCCEEDED(hr)) *list = std::move(read);
    return hr;
}

HRESULT ExternAttrib::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        auto copy = com::MakeObject<ExternAttrib>();
        if (!copy) return E_OUTOFMEMORY;
        copy->list_ = list_;
        *pRes = copy.Detach();
        return S_OK;
    });
}

// The source is read through its interface, so any attribute list will do, this one included.
HRESULT ExternAttrib::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IExternAttrib>();
    // A source that offers no attribute list leaves this one untouched and counts as success.
    if (!source) return S_OK;
    return com::GuardCall([&] { return ReadList(source.Get(), &list_); });
}

// The record holds the count, then each name followed by its value in list order. ReadAfterCount
// relies on this sequence, so the two must change together.
HRESULT ExternAttrib::Write(IStream* pStream) {
    RecordWriter writer(pStream);
    writer.Count(static_cast<LONG>(list_.Pairs().size()));
    for (const Pair& pair : list_.Pairs()) writer.Bstr(pair.name).Bstr(pair.value);
    return writer.End().Result();
}

// The pairs are applied as SetAttrib would: names are normalised again, a name that comes twice
// keeps its first position and its later value, and an empty name is dropped. The list changes
// only when the whole record was read.
HRESULT ExternAttrib::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        RecordReader reader(pStream);
        LONG count = 0;
        reader.I4(count);
        return ReadAfterCount(reader, count);
    });
}

// The reader must stand just behind the count. A count of zero or less reads no pairs, and the
// list ends up empty if the record closes properly.
HRESULT ExternAttrib::ReadAfterCount(RecordReader& reader, LONG count) {
    return com::GuardCall([&] {
        PairList read;
        // No room is reserved from the count: a damaged count ends with the stream.
        for (LONG i = 0; reader.Ok() && i < count; ++i) {
            com::Bstr name, value;
            reader.Bstr(name).Bstr(value);
            // Checked again after the two strings, so that a pair cut off halfway is not stored.
            if (reader.Ok()) read.Set(NormaliseAttribName(name), std::move(value));
        }
        // The end is read before the list is replaced, so a failure there also keeps the old
        // pairs.
        reader.End();
        if (reader.Ok()) list_ = std::move(read);
        return reader.Result();
    });
}

}  // namespace ux
