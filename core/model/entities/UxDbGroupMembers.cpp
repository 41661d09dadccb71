// The group's members as entities of the map: copies that wait to enter it, their entry under new
// IDs, and the record, which enters read members under their stored IDs.
#include <string>
#include <unordered_set>

#include "core/model/document/StoredEntities.h"
#include "core/model/entities/UxDbGroup.h"

namespace ux {

namespace {

constexpr char kGroupSource[] = "Ux.UxDbGroup";
// One stored member at least: its ID and an empty ProgID.
constexpr uint32_t kMinMemberBytes = kMinI4Bytes + kMinBstrBytes;

com::ComPtr<IUxDbObjectTable> ShapeTableOf(IUxMap* map) {
    com::ComPtr<IUxDbObjectTable> shapes;
    if (map) map->get_ShapeTable(shapes.Put());
    return shapes;
}

// What a group needs of a map to enter members into it.
struct MapAccess {
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<IObjectTableInternals> table;
    com::ComPtr<IUxMapInternals> counter;

    explicit MapAccess(IUxMap* map) : shapes(ShapeTableOf(map)) {
        table = shapes.As<IObjectTableInternals>();
        counter = com::ComPtr<IUxMap>(map).As<IUxMapInternals>();
    }
    bool Usable() const { return shapes && table && counter; }
    // Whether the shape table holds this very entity under the ID.
    bool Holds(LONG id, IUxDbEntity* entity) const {
        com::ComPtr<IUxDbEntity> held;
        shapes->FindObject(id, held.Put());
        return held && com::SameObject(held.Get(), entity);
    }
    HRESULT EnterUnderNewId(IUxDbEntity* entity, LONG* id) const {
        HRESULT hr = counter->TakeNextObjectId(id);
        if (SUCCEEDED(hr)) hr = table->AppendWithId(*id, entity);
        return hr;
    }
    std::unordered_set<LONG> IdsInUse() const {
        LONG count = 0;
        shapes->get_Count(&count);
        std::unordered_set<LONG> ids;
        for (LONG index = 0; index < count; ++index) {
            LONG id = -1;
            shapes->GetID(index, &id);
            ids.insert(id);
        }
        return ids;
    }
};

}  // namespace

// --- members entering the map

HRESULT UxDbGroup::EnterMembers(IUxMap* map) {
    if (!map) return E_POINTER;
    return com::GuardCall([&] {
        const MapAccess access(map);
        if (!access.Usable()) return E_NOINTERFACE;
        map_ = com::ComPtr<IUxMap>(map);
        for (Member& member : members_) {
            // A member group's own members enter before it, as they would be numbered when copied.
            if (const auto owner = member.entity.As<IMapMemberOwner>()) {
                const HRESULT hr = owner->EnterMembers(map);
                if (FAILED(hr)) return hr;
            }
            if (member.id != kNoId && access.Holds(member.id, member.entity.Get())) continue;
            LONG id = kNoId;
            const HRESULT hr = access.EnterUnderNewId(member.entity.Get(), &id);
            if (FAILED(hr)) return hr;
            member.id = id;
        }
        return S_OK;
    });
}

bool UxDbGroup::IsInMap() {
    const auto shapes = ShapeTableOf(map_.Get());
    LONG id = -1;
    if (shapes) shapes->FindId(this, &id);
    return id >= 0;
}

// --- IClone

// A member the map no longer holds is skipped; a member that has not entered a map is copied
// from the entity the group keeps.
HRESULT UxDbGroup::CopyMembers(Members* copies) const {
    const auto shapes = ShapeTableOf(map_.Get());
    for (const Member& member : members_) {
        com::ComPtr<IUxDbEntity> original = member.entity;
        if (member.id != kNoId && shapes) {
            original = nullptr;
            shapes->FindObject(member.id, original.Put());
            if (!original) continue;
        }
        Member copy;
        const HRESULT hr = CopyByClone(original.Get(), &copy.entity);
        if (FAILED(hr)) return hr;
        copies->push_back(std::move(copy));
    }
    return S_OK;
}

HRESULT UxDbGroup::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

// The former members stay in the shape table, like every entity a change gives up, so that the
// undo records of earlier changes still find them.
HRESULT UxDbGroup::Clonefrom(IClone* pClone) { return CloneEntityFrom<IUxDbGroup>(*this, pClone); }

HRESULT UxDbGroup::CopyFrom(const UxDbGroup& source) {
    Members copies;
    com::ComPtr<IExternAttrib> attributes;
    HRESULT hr = source.CopyMembers(&copies);
    if (SUCCEEDED(hr)) hr = CopyByClone(source.attributes_.Get(), &attributes);
    if (FAILED(hr)) return hr;
    state_ = source.state_;
    map_ = source.map_;
    attributes_ = std::move(attributes);
    members_ = std::move(copies);
    // A group that is in its map is found and ungrouped there: its members must be too.
    return IsInMap() ? EnterMembers(map_.Get()) : S_OK;
}

// --- IPersistObject

// Every member is checked before anything is written, so a member that cannot be stored by class
// fails the write without leaving half a record.
HRESULT UxDbGroup::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        for (const Member& member : members_) {
            com::Bstr progId;
            if (FAILED(StoredProgId(member.entity.Get(), &progId)) || !member.entity.As<IPersistObject>()) {
                com::SetErrorDescription("The group holds a member that cannot be stored.", kGroupSource,
                                         IID_IPersistObject);
                return E_NOINTERFACE;
            }
        }
        RecordWriter writer(pStream);
        writer.Count(static_cast<LONG>(members_.size()));
        for (const Member& member : members_) {
            writer.I4(member.id);
            const HRESULT hr = WriteStoredEntity(writer, member.entity.Get());
            if (FAILED(hr)) return hr;
        }
        WriteAttributeList(writer, attributes_.Get());
        WriteEntityTail(writer, state_);
        return writer.Result();
    });
}

// The group changes only once the whole record has been read; its members then enter the map.
HRESULT UxDbGroup::Read(IStream* pStream, LONG nVersion) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        Members members;
        EntityCommonState common = state_;
        com::ComPtr<IExternAttrib> attributes;
        RecordReader reader(pStream);
        HRESULT hr = ReadRecord(reader, nVersion, &members, &common, &attributes);
        if (SUCCEEDED(hr)) hr = PlaceReadMembers(members);
        if (FAILED(hr)) return hr;
        members_ = std::move(members);
        state_ = common;
        attributes_ = std::move(attributes);
        return S_OK;
    });
}

HRESULT UxDbGroup::ReadRecord(RecordReader& reader, LONG version, Members* members, EntityCommonState* common,
                              com::ComPtr<IExternAttrib>* attributes) const {
    LONG count = 0;
    reader.Count(count, kMinMemberBytes);
    if (!reader.Ok()) return WithRecordContext(reader.Result(), "its member count");
    for (LONG index = 0; reader.Ok() && index < count; ++index) {
        Member member;
        reader.I4(member.id);
        // A member group reads its own members into the same map.
        ReadStoredEntity(reader, version, map_.Get(), OldTypeCodes::Refused, &member.entity);
        if (reader.Ok()) {
            members->push_back(std::move(member));
            continue;
        }
        return WithRecordContext(reader.Result(), "member " + std::to_string(index + 1) + " of " +
                                                      std::to_string(count) + ", ID " + std::to_string(member.id));
    }
    ReadAttributeList(reader, version, attributes);
    ReadEntityTail(reader, *common);
    return reader.Result();
}

// Stored IDs are kept where they can be: not negative, below the counter, so that the counter
// never hands them out again, and used by no other entity. Any other member takes a new ID.
// Without a map the members wait, without IDs, until the group is added to one.
HRESULT UxDbGroup::PlaceReadMembers(Members& members) const {
    if (!map_) {
        for (Member& member : members) member.id = kNoId;
        return S_OK;
    }
    const MapAccess access(map_.Get());
    if (!access.Usable()) return E_NOINTERFACE;
    std::unordered_set<LONG> inUse = access.IdsInUse();
    LONG counter = 0;
    HRESULT hr = access.counter->PeekNextObjectId(&counter);
    for (Member& member : members) {
        if (FAILED(hr)) return hr;
        const bool usable = member.id >= 0 && member.id < counter && inUse.insert(member.id).second;
        if (usable) {
            hr = access.table->AppendWithId(member.id, member.entity.Get());
        } else {
            hr = access.EnterUnderNewId(member.entity.Get(), &member.id);
            inUse.insert(member.id);
        }
    }
    if (FAILED(hr)) return hr;
    // Stored IDs may come in any order; lookups by ID need the table in order.
    return access.table->SortById();
}

}  // namespace ux
