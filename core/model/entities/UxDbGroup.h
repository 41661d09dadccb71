#pragma once
// Other entities of one map bound into a whole that is selected, drawn, moved and stored as one.
// The members stay entities of the map: they are in its shape table, so that they are found by
// ID, but not in its system table, since the group draws and stores them.
//
// When members enter the map. The grouping command adds members that the map already holds, by
// ID. Copies of members (Clone, Clonefrom of a group that is not in the map) and members read
// without a map are kept by the group alone, without an ID, until the group itself is added to
// a map: the shape table's Add asks the group first (IMapMemberOwner::EnterMembers), and the
// members then take IDs from the map's counter and enter its shape table, nested groups' members
// before their group. So copies made for undo records and the clipboard never leave entities or
// used IDs behind in the map. A group that is already in its map (Clonefrom on a live group) lets
// the copies enter at once.
#include <vector>

#include "core/interfaces/DocumentInternals.h"
#include "core/model/entities/EntityClone.h"
#include "core/model/entities/EntityOwnedState.h"

namespace ux {

class UxDbGroup
    : public EntityObject<IUxDbGroup, IUxDbEntity, IClone, IPersistObject, ITechnicsProp, IPersist, IMapMemberOwner> {
public:
    UxDbGroup();

    // IUxDbGroup
    HRESULT GetCount(LONG* pCount) override;
    // Adds the entity the map's shape table holds under the ID. An ID already listed, an ID the
    // table does not hold, a missing map, and an entity that is or contains this group add nothing.
    HRESULT Add(LONG nID) override;
    // Takes the member out of the group; like every deleted entity it stays in the shape table,
    // where the undo records of earlier changes still find it by ID. It is then in no drawing
    // order: the caller adds it to one or records it deleted in the same undo step.
    HRESULT Delete(IUxDbEntity* pElement) override;
    HRESULT GetObject(LONG nIndex, IUxDbEntity** pRet) override;
    // -1 outside the list and for a member that has not entered a map yet.
    HRESULT GetID(LONG nIndex, LONG* pVal) override;
    HRESULT SetRefMap(IUxMap* pRefMap) override;
    HRESULT GetRefMap(IUxMap** pRefMap) override;

    // IUxDbEntity. The group has no layer and no geometry of its own.
    HRESULT get_type(UXDBTYPE* pVal) override;
    // The first member's layer; put sets the layer of every member.
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    // A new point at the origin; put changes nothing.
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    // Members draw themselves, falling back to their own layers' symbols; the group adds its
    // array copies.
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;
    // The union of the members' array bounds; null when none has one.
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    // A null point turns nothing, so the rotate angle does not change either.
    HRESULT Rotate(IUxGePoint2d* pPt, double radian) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT Convert2BaseEntity(ISet** pSet) override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;

    // ITechnicsProp: the group has no technics data. Puts change nothing; gets report the values
    // of an entity without technics (along the curve, start 0, not shown, no lead points).
    HRESULT InitTechnicsData() override;
    HRESULT get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) override;
    HRESULT put_OutPrintDir(VARIANT_BOOL newVal) override;
    HRESULT get_ImportPointParam(double* pVal) override;
    HRESULT put_ImportPointParam(double newVal) override;
    HRESULT get_bShowTechnics(VARIANT_BOOL* pVal) override;
    HRESULT put_bShowTechnics(VARIANT_BOOL newVal) override;
    HRESULT get_ImportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ImportPoint(IUxGePoint2d* newVal) override;
    HRESULT get_ExportPoint(IUxGePoint2d** pVal) override;
    HRESULT put_ExportPoint(IUxGePoint2d* newVal) override;

    // IClone: the copy refers to the same map and holds copies of the members (members the map no
    // longer holds are skipped), which enter the map when the copy is added to it.
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject: I4 count, then per member I4 ID, its ProgID and its record; the attribute
    // list; the common values and a block with the staggers. Read with a map enters the members
    // into its shape table under their stored IDs; an ID that is negative, not below the map's
    // counter or already in use is replaced by a new one, so that later additions never meet it.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    // IMapMemberOwner
    HRESULT EnterMembers(IUxMap* map) override;

private:
    // The ID of a member that has not entered a map.
    static constexpr LONG kNoId = -1;
    struct Member {
        LONG id = kNoId;
        com::ComPtr<IUxDbEntity> entity;
    };
    using Members = std::vector<Member>;

    HRESULT DrawMembers(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset);
    // Copies of the members, none of them in a map yet.
    HRESULT CopyMembers(Members* copies) const;
    // What Clone and Clonefrom take over from another entity of the class (see EntityClone.h).
    HRESULT CopyFrom(const UxDbGroup& source);
    template <class T>
    friend HRESULT CloneEntity(T& original, IClone** result);
    template <class Marker, class T>
    friend HRESULT CloneEntityFrom(T& target, IClone* source);
    // Whether this group is in its map's shape table (and so drawn or stored from there).
    bool IsInMap();
    HRESULT ReadRecord(RecordReader& reader, LONG version, Members* members, EntityCommonState* common,
                       com::ComPtr<IExternAttrib>* attributes) const;
    // Enters members just read into the map's shape table under their stored IDs, or new ones where
    // the stored ID cannot be used.
    HRESULT PlaceReadMembers(Members& members) const;

    Members members_;
    com::ComPtr<IUxMap> map_;
};

}  // namespace ux
