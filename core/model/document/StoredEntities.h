#pragma once
// Entities as their holders (the map, a group) store them: the ProgID of the entity's class, then
// the entity's own record.
#include "core/interfaces/MapInterfaces.h"
#include "core/model/document/StoredObjects.h"

namespace ux {

// Writes the entity's ProgID and its record. An entity whose class has no ProgID cannot be read
// back, so it fails the write instead of leaving an unreadable stream.
HRESULT WriteStoredEntity(RecordWriter& writer, IUxDbEntity* entity);

// How a holder reads the value before an entity's record.
enum class OldTypeCodes {
    Refused,
    // The oldest project files hold 0, 1 or 2 (geometry, image, text) in place of a ProgID.
    Accepted,
};

// Reads the class value and the entity's record into a new entity. A group is handed `refMap`
// before it reads its members. Unknown classes, classes of another kind and nesting deeper than
// the limit fail the reader.
HRESULT ReadStoredEntity(RecordReader& reader, LONG version, IUxMap* refMap, OldTypeCodes oldCodes,
                         com::ComPtr<IUxDbEntity>* entity);

}  // namespace ux
