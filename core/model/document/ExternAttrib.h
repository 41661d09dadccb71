#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/SmallBlocks.h"
#include "core/base/UxModule.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"

namespace ux {

class RecordReader;

// The attribute list that entities, layers and the document keep with themselves and store inside
// their own records.
class ExternAttrib final : public UxObject<IExternAttrib, IClone, IPersistObject>, public SlabStored<ExternAttrib> {
public:
    // IExternAttrib
    HRESULT SetAttrib(BSTR strFieldName, BSTR strFieldValue) override;
    HRESULT RemoveAttrib(BSTR strFieldName) override;
    HRESULT ModifyAttrib(BSTR strFieldName, BSTR strFieldValue) override;
    HRESULT Clear() override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT GetAttrib(LONG nIndex, BSTR* strFieldName, BSTR* strFieldValue) override;
    HRESULT FindAttrib(BSTR strFileName, BSTR* strFieldValue) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;
    // The rest of a record whose pair count `reader` has read already: the pairs and the end marker.
    HRESULT ReadAfterCount(RecordReader& reader, LONG count);

private:
    struct Pair {
        com::Bstr name;  // normalised: never null or empty
        com::Bstr value;
    };

    // The pairs with an index by normalised name, kept in step. A list that never held a pair holds
    // no containers at all: every entity of a drawing carries a list, most of them empty.
    class PairList {
    public:
        PairList() = default;
        PairList(const PairList& other) : body_(other.body_ ? std::make_unique<Body>(*other.body_) : nullptr) {}
        PairList& operator=(const PairList& other) {
            PairList copy(other);
            body_ = std::move(copy.body_);
            return *this;
        }
        PairList(PairList&&) noexcept = default;
        PairList& operator=(PairList&&) noexcept = default;

        const std::vector<Pair>& Pairs() const;
        const Pair* Find(const std::u16string& name) const;
        // Replaces the value of the pair with the name in place, or appends the pair.
        void Set(std::u16string name, com::Bstr value);
        // Takes the value when a pair with the name exists.
        bool Modify(const std::u16string& name, com::Bstr& value);
        void Remove(const std::u16string& name);

    private:
        struct Body {
            std::vector<Pair> pairs;
            std::unordered_map<std::u16string, size_t> positions;
        };
        std::unique_ptr<Body> body_;
    };

    // The list of another attribute object, read through its interface.
    static HRESULT ReadList(IExternAttrib* source, PairList* list);

    PairList list_;
};

// The stored and compared form of an attribute name: ASCII letters upper-cased, everything else
// kept (the names are ASCII; folding through a code page could merge two different names).
std::u16string NormaliseAttribName(BSTR name);

}  // namespace ux
