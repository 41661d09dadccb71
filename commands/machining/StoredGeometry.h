#pragma once
// Geometry objects that a machining entity's record names, made the way the core makes the
// objects of a stored drawing: a file never decides which code is loaded or which kind of object
// comes back. A class is made only in process here, only when it answers IUxGeEntity2d and
// IPersistObject, and nested records are bounded in depth.
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"

namespace kestrix {

// Counts the machining records being read on this thread; Entered() is false once the depth
// passes the core's limit on nested records.
class RecordNesting {
public:
    RecordNesting();
    ~RecordNesting();
    RecordNesting(const RecordNesting&) = delete;
    RecordNesting& operator=(const RecordNesting&) = delete;
    bool Entered() const { return entered_; }

private:
    bool entered_;
};

// A new empty core geometry object of a UXGEOTYPE: 0 point, 1 line segment, 2 polyline,
// 3 circular arc, 4 elliptical arc, 5 composite, 7 Bezier chain, 8 bound. Null for any other kind
// (6, NURBS, included).
com::ComPtr<IUxGeEntity2d> NewGeometryOfType(LONG kind);

// A new object of the class the stored ProgID names, with the two interfaces its holder needs;
// an error HRESULT (with error info naming `holder`) when the class cannot be made in process or
// is no stored geometry.
HRESULT CreateStoredGeometry(BSTR progId, const char* holder, com::ComPtr<IUxGeEntity2d>* geometry,
                             com::ComPtr<IPersistObject>* persist);

// The versioned ProgID of the object's class, from its IPersist.
HRESULT StoredProgIdOf(IUnknown* object, com::Bstr* progId);

}  // namespace kestrix
