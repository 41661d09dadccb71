#pragma once
// The record interfaces of the undoable operations: how the code that changed the drawing hands an
// operation what it did. Each operation class also implements IOperation, through which the undo
// stack reverses and repeats the change.
//
// The ID lists, the mirror line and the edited entities stay the caller's objects: the operation
// keeps a reference to them, so changing them afterwards changes the record. The old and new
// states of the modify operations are the operation's own clones.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/UndoInterfaces.h"

struct IUxDbImage;

// Entities the caller added to the shape table (and so to the end of the drawing order).
struct ICreateObjectOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateObjectOperation);
    // Null leaves the record incomplete.
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;

protected:
    ~ICreateObjectOperation() = default;
};

// Entities the caller took out of the drawing order; the shape table still holds them.
struct IDeleteObjectOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IDeleteObjectOperation);
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;

protected:
    ~IDeleteObjectOperation() = default;
};

struct IMoveObjectGroupOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMoveObjectGroupOperation);
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;
    // The offset by which the entities were moved.
    virtual HRESULT SetOffsetValue(double xOffset, double yOffset) = 0;

protected:
    ~IMoveObjectGroupOperation() = default;
};

struct IRotationObjectOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IRotationObjectOperation);
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;
    // The centre and the angle in degrees by which the entities were rotated.
    virtual HRESULT SetRotateInfo(double xOrign, double yOrign, double RotateAngle) = 0;

protected:
    ~IRotationObjectOperation() = default;
};

struct IScaleObjectGroupOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IScaleObjectGroupOperation);
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;
    // The base point and the factors by which the entities were scaled; a factor too close to 0
    // to be inverted leaves the record incomplete.
    virtual HRESULT SetScaleInformation(double xBase, double yBase, double xScale, double yScale) = 0;

protected:
    ~IScaleObjectGroupOperation() = default;
};

struct IMirrorOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMirrorOperation);
    virtual HRESULT SetRefObjects(IArrayLong* pIds) = 0;
    // The line the entities were mirrored about.
    virtual HRESULT SetMirrorInfo(IUxGeLineSeg2d* pLineMirror) = 0;

protected:
    ~IMirrorOperation() = default;
};

// A new geometry given to one geometry entity.
struct IModifyUxDbGraphicsOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IModifyUxDbGraphicsOperation);
    virtual HRESULT SetRefObject(IUxDbGraphics* pUxDbGraphics) = 0;
    // Keeps clones of both geometries; E_INVALIDARG for a null one, and the record stays as it was.
    virtual HRESULT ModifyGeometry(IUxGeEntity2d* pOldValue, IUxGeEntity2d* pNewValue) = 0;

protected:
    ~IModifyUxDbGraphicsOperation() = default;
};

// The whole state of one entity replaced.
struct IModifyElementOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IModifyElementOperation);
    // Keeps clones of both states and pCurValue itself as the entity to restore; E_INVALIDARG for
    // a null one, and the record stays as it was.
    virtual HRESULT SetRefObject(IUxDbEntity* pOldValue, IUxDbEntity* pCurValue) = 0;

protected:
    ~IModifyElementOperation() = default;
};

// A new picture given to one image entity.
struct IModifyImageOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IModifyImageOperation);
    virtual HRESULT SetRefObject(IUxDbImage* pImageElement) = 0;
    // Keeps clones of both image entities; a null one changes nothing.
    virtual HRESULT ModifyImage(IUxDbImage* pOldImage, IUxDbImage* pNewImage) = 0;

protected:
    ~IModifyImageOperation() = default;
};

// A change of the drawing order. The record keeps only the IDs that moved, each with its index
// before and after: the IDs left out keep their order among themselves, so undo takes the moved
// ones out and puts each back at its old index (redo at its new one), whatever the size of the
// drawing. An ID the drawing order no longer holds when the record runs is passed over.
struct IChangeOrderOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IChangeOrderOperation);
    // The whole drawing order before and after the change. The record keeps the fewest moves
    // that turn one into the other. E_INVALIDARG, and the record stays as it was, when the lists
    // are null, differ in length, repeat an ID or do not hold the same IDs.
    virtual HRESULT SetOrders(IArrayLong* pOldOrder, IArrayLong* pNewOrder) = 0;
    // How many IDs the record moves.
    virtual HRESULT GetMovedCount(LONG* pVal) = 0;

protected:
    ~IChangeOrderOperation() = default;
};

// Operations recorded as one undo step.
struct IBatchOperation : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IBatchOperation);
    // Gives the operation the batch's application and appends it; null changes nothing.
    virtual HRESULT Add(IOperation* pOperate) = 0;

protected:
    ~IBatchOperation() = default;
};
