#pragma once
// Boxes handed out as four numbers, for the loops that visit every entity of a drawing (a redraw,
// the drawing's extent) and must not make a bound object for each. Reached with QueryInterface
// and not part of the type library: whatever does not answer is asked for its bound object.
#include <vector>

#include "core/interfaces/GeometryInterfaces.h"

struct IUxDbEntity;

// A geometry's box: the one its boundBlock hands out.
struct IUxGeExtent : IUnknown {
    COM_INTERFACE(IUxGeExtent, IUnknown, 0xD7A8DC24, 0x8DA4, 0x437D, 0xA1, 0x86, 0x20, 0x8E, 0x9A, 0x0A, 0x25, 0xF3);
    // S_OK with the box; S_FALSE, the numbers untouched, where boundBlock gives no box; boundBlock's
    // failure where it fails.
    virtual HRESULT GetExtent(double* XMin, double* XMax, double* YMin, double* YMax) = 0;

protected:
    ~IUxGeExtent() = default;
};

// An entity's box with its array copies: the one its GetArrayBound hands out.
struct IUxDbEntityExtent : IUnknown {
    COM_INTERFACE(IUxDbEntityExtent, IUnknown, 0xCB90AF3A, 0xB59F, 0x4C10, 0xBE, 0x93, 0x19, 0xE3, 0xAD, 0x7A, 0xC6,
                  0x3F);
    // S_OK with the box; S_FALSE, the numbers untouched, where GetArrayBound gives no box.
    virtual HRESULT GetArrayExtent(double* XMin, double* XMax, double* YMin, double* YMax) = 0;

protected:
    ~IUxDbEntityExtent() = default;
};

// Told of each entity of a drawing-order walk.
struct IUxEntityVisitor {
    // The extent interface is the entity's own, or null where it has none.
    virtual void Visit(LONG id, IUxDbEntity* entity, IUxDbEntityExtent* extent) = 0;

protected:
    ~IUxEntityVisitor() = default;
};

// The drawing order walked in place, for the redraw that visits every entity many times a second:
// no ID lookup and no reference taken per entity.
struct IUxDrawingOrderWalk : IUnknown {
    COM_INTERFACE(IUxDrawingOrderWalk, IUnknown, 0x3E0F6B52, 0x1C7A, 0x4D8E, 0x9B, 0x41, 0x6A, 0x25, 0xE3, 0x90, 0x7C,
                  0x1D);
    // Whether GetBound would report an extent; stops at the first entity that gives one.
    virtual bool HasExtent() = 0;
    // Each entry in order with the entity GetObject(GetID(index)) gives. The visitor must not
    // change the table.
    virtual void Walk(IUxEntityVisitor& visitor) = 0;

protected:
    ~IUxDrawingOrderWalk() = default;
};

// Told that a box it watches may have changed.
struct IUxBoxWatcher {
    // `key` is the one the watcher gave when it began to watch.
    virtual void BoxChanged(LONG key) = 0;

protected:
    ~IUxBoxWatcher() = default;
};

// A geometry or entity that tells one watcher of every change that may move its box (the one its
// GetExtent or GetArrayExtent gives), so that an index of boxes need not read them all again.
struct IUxBoxWatch : IUnknown {
    COM_INTERFACE(IUxBoxWatch, IUnknown, 0xAE853C0F, 0x9EA5, 0x4790, 0x90, 0x28, 0xEF, 0x47, 0x2D, 0xC5, 0x3C, 0xC8);
    // Makes `watcher` the one told, with `key`; false, telling nobody, when another watcher holds
    // the object or the object cannot tell every change just now.
    virtual bool WatchBox(IUxBoxWatcher* watcher, LONG key) = 0;
    // Stops telling `watcher`; nothing when another one holds the object.
    virtual void UnwatchBox(IUxBoxWatcher* watcher) = 0;

protected:
    ~IUxBoxWatch() = default;
};

// The drawing order near a rectangle, for the queries that look at a small part of a large
// drawing (a redraw of part of the window, snapping, a click): answered from an index of the
// entities' boxes instead of a walk over all of them.
struct IUxDrawingOrderNear : IUnknown {
    COM_INTERFACE(IUxDrawingOrderNear, IUnknown, 0xDDF7B87E, 0x4D11, 0x45CA, 0x83, 0xA1, 0x66, 0xB9, 0xDA, 0xFD, 0x0A,
                  0x1F);
    // Visits in drawing order, as Walk does, every entry whose box meets the rectangle, and
    // perhaps a few more (the visitor checks what it needs); entries without a box are left out.
    // False, visiting nothing, when the table cannot answer so: then only a walk of the whole
    // order tells. The visitor must not change the table.
    virtual bool WalkNear(double xMin, double xMax, double yMin, double yMax, IUxEntityVisitor& visitor) = 0;

protected:
    ~IUxDrawingOrderNear() = default;
};

// The drawing order rearranged in one pass, for the changes that move many entries at once
// (reversing the output order, undoing a reordering): moving them one by one costs a pass over
// the order for each.
struct IUxDrawingOrderArrange : IUnknown {
    COM_INTERFACE(IUxDrawingOrderArrange, IUnknown, 0x37704C32, 0x52C5, 0x4C7F, 0xBE, 0x0B, 0x7B, 0x6C, 0x2E, 0x55,
                  0xB9, 0x3A);
    // Puts the entries in the order of the IDs, which must hold every entry's ID exactly as many
    // times as the order does; E_INVALIDARG, changing nothing, otherwise.
    virtual HRESULT Arrange(const std::vector<LONG>& idsInOrder) = 0;

protected:
    ~IUxDrawingOrderArrange() = default;
};
