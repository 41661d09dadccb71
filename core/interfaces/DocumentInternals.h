#pragma once
// What the core's own document classes ask of each other beyond their published interfaces.
// Reached with QueryInterface, so that it works whichever module made the object; not part of
// the type library.
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/MapInterfaces.h"

// The map, as its tables and groups see it.
struct IUxMapInternals : IUnknown {
    COM_INTERFACE(IUxMapInternals, IUnknown, 0x652CBC8C, 0x30ED, 0x4892, 0xB0, 0x80, 0xFC, 0xB0, 0xCC, 0x98, 0x71,
                  0xCA);
    // The current value of the next-object-ID counter, which then goes up by one.
    virtual HRESULT TakeNextObjectId(LONG* id) = 0;
    // The counter's current value, unchanged.
    virtual HRESULT PeekNextObjectId(LONG* id) = 0;

protected:
    ~IUxMapInternals() = default;
};

// A shape or system table, as its map sees it.
struct IObjectTableInternals : IUnknown {
    COM_INTERFACE(IObjectTableInternals, IUnknown, 0xB921D8E9, 0xFC4B, 0x41B0, 0xB7, 0x34, 0x80, 0xEB, 0xCD, 0xAA, 0xB8,
                  0x8B);
    // The owning map, not counted; null when the map shuts down.
    virtual HRESULT SetOwnerMap(IUxMap* map) = 0;
    // Lets every entity exit (shape table) and drops every entry.
    virtual HRESULT ShutDown() = 0;
    // Shape table only: appends (id, entity) without touching the system table, the counter or
    // the change type (group members).
    virtual HRESULT AppendWithId(LONG id, IUxDbEntity* entity) = 0;
    // Shape table only: puts the entries in ascending order of ID.
    virtual HRESULT SortById() = 0;
    // System table only: appends (type, id, entity) as read from a file.
    virtual HRESULT AppendEntry(LONG type, LONG id, IUxDbEntity* entity) = 0;
    // Makes room for `more` entries beyond those held, so that a command adding many at once
    // does not grow the table step by step. Advice only: without the memory nothing changes.
    virtual HRESULT Reserve(LONG more) = 0;

protected:
    ~IObjectTableInternals() = default;
};

// An entity that keeps entities of the map to itself until it is added (a group's copies of its
// members, made by Clone or read without a map), as the shape table sees it.
struct IMapMemberOwner : IUnknown {
    COM_INTERFACE(IMapMemberOwner, IUnknown, 0xDFEA141C, 0x7E29, 0x492F, 0xAD, 0xE1, 0xF3, 0x63, 0x73, 0x34, 0x4A,
                  0x4B);
    // Enters into the map's shape table, under new IDs and without the system table, every member
    // that the map does not hold yet, and takes the map as its own. The shape table calls it
    // before the owner takes its own ID.
    virtual HRESULT EnterMembers(IUxMap* map) = 0;

protected:
    ~IMapMemberOwner() = default;
};

// A stored class whose record read replaces everything a new object of it builds, as the readers
// of stored records see it: they make its objects blank, without the parts the read would throw
// away, and have the read fill them.
struct IBlankForRead : IUnknown {
    COM_INTERFACE(IBlankForRead, IUnknown, 0x779605DB, 0x435B, 0x4EFD, 0xB4, 0x1A, 0x0A, 0xB9, 0xB5, 0x46, 0xEC, 0x4A);
    // A new object of the same class holding only what its read keeps; it is whole only once a
    // read of its record has succeeded.
    virtual HRESULT NewBlankForRead(REFIID riid, void** ppv) = 0;

protected:
    ~IBlankForRead() = default;
};

// The system table's memory of where entities stood when they left the drawing order, so that
// undoing a deletion puts them back in their places: the drawing order is the machining order.
struct IDrawingOrderMemory : IUnknown {
    COM_INTERFACE(IDrawingOrderMemory, IUnknown, 0x847185D9, 0x9A3D, 0x4DFA, 0xB3, 0x34, 0x7B, 0x4F, 0xDD, 0xF3, 0x77,
                  0x64);
    // The index the ID stood at when it was last removed, and that removal's number in the
    // table's sequence of removals (a later removal has a greater number). S_FALSE with -1 and 0
    // when the ID has not been removed since it was last added, or the table was cleared since.
    virtual HRESULT GetRemovedPlace(LONG id, LONG* index, ULONGLONG* sequence) = 0;

protected:
    ~IDrawingOrderMemory() = default;
};

// The application that owns a map, as the map sees it.
struct IUxMapOwner : IUnknown {
    COM_INTERFACE(IUxMapOwner, IUnknown, 0x57D66FCB, 0x5164, 0x40A2, 0xB4, 0x93, 0x82, 0xE8, 0x61, 0x01, 0x69, 0xF4);
    // A new document: the view's selection is cleared and the undo stack reset.
    virtual HRESULT DocumentRenewed() = 0;
    virtual HRESULT GetBackGround(IBackGround** background) = 0;
    virtual HRESULT GetDisplayTransformation(IDisplayTransformation** transformation) = 0;

protected:
    ~IUxMapOwner() = default;
};

// The map's own setting of its owner (not counted: the owner holds the map).
struct IUxMapOwnerLink : IUnknown {
    COM_INTERFACE(IUxMapOwnerLink, IUnknown, 0x405BD146, 0x0C0C, 0x4BA4, 0xAA, 0x7C, 0xCD, 0x78, 0xB0, 0x33, 0xC3,
                  0x32);
    virtual HRESULT SetOwner(IUxMapOwner* owner) = 0;
    // What the owner's exit does: tables told to shut down, everything released.
    virtual HRESULT ShutDown() = 0;

protected:
    ~IUxMapOwnerLink() = default;
};
