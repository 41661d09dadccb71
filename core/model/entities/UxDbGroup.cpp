/*
 * Lets a set of entities be handled as one: calls such as drawing, moving, hit testing and
 * bounding walk the member list and are passed on to the members. Members are found by id in the
 * shape table of the map, so SetRefMap has to come before Add. The member loops call through each
 * entity pointer without a null test and rely on Add's refusal of ids that find nothing. Array
 * layout, output flag and fill values belong to the group's own state, which drawing combines with
 * what the members draw.
 */
#include "core/model/entities/UxDbGroup.h"

#include "core/geometry/GeometryBridge.h"
#include "core/model/document/StoredObjects.h"

namespace ux {

namespace {

// Whether `entity` is `target`, or a group that holds it at any depth.
bool Reaches(IUxDbEntity* entity, IUnknown* target, int depth = 0) {
    // Identity is compared before the depth limit, so an entity just past the limit is still
    // compared but no longer opened. Example: A holds B and B holds C. When A is offered to C, the
    // search goes from A to B to C, finds the target at depth 2 and returns true.
    if (com::SameObject(entity, target)) return true;
    const auto group = com::ComPtr<IUxDbEntity>(entity).As<IUxDbGroup>();
    if (!group || depth > kMaxStoredNesting) return false;
    // Starting at 0 means that a count call that fails without setting a value leaves nothing to
    // visit.
    LONG count = 0;
    group->GetCount(&count);
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<IUxDbEntity> member;
        group->GetObject(index, member.Put());
        if (member && Reaches(member.Get(), target, depth + 1)) return true;
    }
    return false;
}

}  // namespace

// The group has no attribute list of its own until one is given, and a coarser fill spacing than
// the other entities.
UxDbGroup::UxDbGroup() {
    state_ = SharedValues<EntityCommonState>::SharedDefaults([] {
        EntityCommonState group;
        group.fillGap = 1.0;
        return group;
    });
}

// --- IUxDbGroup

HRESULT UxDbGroup::GetCount(LONG* pCount) { return Get(static_cast<LONG>(members_.size()), pCount); }

// Without a map, with an id already listed, or with one the table does not know, nothing is added
// and the answer is still S_OK. A caller that must know whether the entity went in has to compare
// GetCount before and after.
HRESULT UxDbGroup::Add(LONG nID) {
    if (!map_) return S_OK;
    for (const Member& member : members_)
        if (member.id == nID) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxDbObjectTable> shapes;
        map_->get_ShapeTable(shapes.Put());
        com::ComPtr<IUxDbEntity> entity;
        if (shapes) shapes->FindObject(nID, entity.Put());
        // A group inside itself would draw, bound and store itself without end.
        if (!entity || Reaches(entity.Get(), Identity())) return S_OK;
        // The id is kept beside the entity, so GetID and the duplicate test need no table lookup.
        // Growing the list may throw, which is why this runs inside GuardCall.
        members_.push_back({nID, std::move(entity)});
        return S_OK;
    });
}

// Members are matched by object identity, not by id. An entity that is not a member changes
// nothing. The loop must end after the erase, which invalidates its iterator.
HRESULT UxDbGroup::Delete(IUxDbEntity* pElement) {
    if (!pElement) return S_OK;
    for (auto member = members_.begin(); member != members_.end(); ++member) {
        if (com::SameObject(member->entity.Get(), pElement)) {
            members_.erase(member);
            break;
        }
    }
    return S_OK;
}

// An index out of range gives null with S_OK, so callers must test the pointer and not only the
// result. GetID answers kNoId in the same case.
HRESULT UxDbGroup::GetObject(LONG nIndex, IUxDbEntity** pRet) {
    if (!pRet) return E_POINTER;
    *pRet = nullptr;
    return IsIndexIn(nIndex, members_.size()) ? members_[nIndex].entity.CopyTo(pRet) : S_OK;
}

HRESULT UxDbGroup::GetID(LONG nIndex, LONG* pVal) {
    return Get(IsIndexIn(nIndex, members_.size()) ? members_[nIndex].id : kNoId, pVal);
}

HRESULT UxDbGroup::SetRefMap(IUxMap* pRefMap) {
    map_ = com::ComPtr<IUxMap>(pRefMap);
    return S_OK;
}

HRESULT UxDbGroup::GetRefMap(IUxMap** pRefMap) { return map_.CopyTo(pRefMap); }

// --- IUxDbEntity

HRESULT UxDbGroup::get_type(UXDBTYPE* pVal) { return Get(UxDbGroupType, pVal); }

// The first member speaks for the whole group, although members may lie on different layers. An
// empty group reports null. put_Layer, in contrast, sets the layer on every member.
HRESULT UxDbGroup::get_Layer(IUxLayer** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return members_.empty() ? S_OK : members_.front().entity->get_Layer(pVal);
}

HRESULT UxDbGroup::put_Layer(IUxLayer* newVal) {
    for (const Member& member : members_) member.entity->put_Layer(newVal);
    return S_OK;
}

// The answer is a newly created point, unconnected to the members, so editing it does not change
// the group.
HRESULT UxDbGroup::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] { return HandOut(CreateGeometryByType(UxPointEnt2dType), pVal); });
}

HRESULT UxDbGroup::put_Geometry(IUxGeEntity2d*) { return S_OK; }

// The clamped mode is kept in the group's own state and is not handed to the members.
HRESULT UxDbGroup::put_FillMode(LONG newVal) { return Put(state_.Edit().fillMode, ClampFillMode(newVal)); }

HRESULT UxDbGroup::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawMembers(pDisplay, pSym, false, xOffset, yOffset);
}

HRESULT UxDbGroup::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawMembers(pDisplay, pSymbol, true, xOffset, yOffset);
}

HRESULT UxDbGroup::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) { return S_OK; }

// The symbol handed to the members: the given one (for a selected group whenever there is one),
// the display's disable symbol for a group that is not output, else none, so that each member
// falls back to its own layer's symbol. Array copies are drawn unselected with the copy symbol.
HRESULT UxDbGroup::DrawMembers(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxSymbol> symbol;
        // With output off, a given symbol counts only for a selected group; an unselected one
        // takes the disable symbol instead.
        if (given && (selected || state_->output)) {
            symbol = com::ComPtr<IUxSymbol>(given);
        } else if (!state_->output) {
            display->GetDisableSymbol(symbol.Put());
        }
        const ArrayDrawing array = PrepareArrayDrawing(this, state_, display);
        if (!array.draw) return S_OK;
        // Each cell draws every copy its members make.
        const std::int64_t cellCopies = state_->isArray ? CopiesOfOneCell(this) : 1;
        bool outlined = false;
        for (const Member& member : members_) {
            IUxDbEntity* entity = member.entity.Get();
            if (selected) {
                entity->DrawSelected(display, symbol.Get(), xOffset, yOffset);
            } else {
                entity->Draw(display, symbol.Get(), xOffset, yOffset);
            }
            // The call stands left of the || so that it runs for every member; with `outlined`
            // first, short-circuiting would skip the copies of all members after the first
            // refusal. Copy offsets add to the drawing offset: with xOffset 5 and dx 10 the copy
            // lands at 15.
            outlined = !ForEachArrayCopy(
                           display, state_, array.width, array.height,
                           [&](double dx, double dy) {
                               entity->Draw(display, array.copySymbol.Get(), xOffset + dx, yOffset + dy);
                           },
                           cellCopies) ||
                       outlined;
        }
        // Drawn after the loop, so the outline appears once however many members had their copies
        // refused.
        if (outlined) DrawArrayOutline(display, this, xOffset, yOffset);
        return S_OK;
    });
}

// Members are asked for their array bounds, so their own array copies count too. The first bound
// found becomes the accumulator and later ones are united into it; members without a bound are
// skipped. An empty group gives null with S_OK.
HRESULT UxDbGroup::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    com::ComPtr<IUxGeBound2d> united;
    for (const Member& member : members_) {
        com::ComPtr<IUxGeBound2d> bound;
        member.entity->GetArrayBound(bound.Put());
        if (!bound) continue;
        if (united) {
            united->UnionBound(bound.Get());
        } else {
            united = std::move(bound);
        }
    }
    *pRes = united.Detach();
    return S_OK;
}

HRESULT UxDbGroup::Move(double xOffset, double yOffset) {
    for (const Member& member : members_) member.entity->Move(xOffset, yOffset);
    return S_OK;
}

HRESULT UxDbGroup::Rotate(IUxGePoint2d* pPt, double radian) {
    if (!pPt) return S_OK;
    // Tested before the loop, so that an angle that is not finite turns no member and leaves the
    // group's recorded rotation alone.
    if (!AllFinite({radian})) return E_INVALIDARG;
    for (const Member& member : members_) member.entity->Rotate(pPt, radian);
    AddRotation(radian);
    return S_OK;
}

HRESULT UxDbGroup::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    for (const Member& member : members_) member.entity->Scale(pPt, xScale, yScale);
    return S_OK;
}

HRESULT UxDbGroup::mirror(IUxGeLineSeg2d* pMirrorLine) {
    for (const Member& member : members_) member.entity->mirror(pMirrorLine);
    return S_OK;
}

// The search stops at the first member hit. A member whose test fails counts as a miss, and the
// call still succeeds.
HRESULT UxDbGroup::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    for (const Member& member : members_) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        if (SUCCEEDED(member.entity->HitTest(pHitPt, tol, &hit)) && hit) {
            *pRes = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

HRESULT UxDbGroup::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    for (const Member& member : members_) {
        VARIANT_BOOL meets = VARIANT_FALSE;
        if (SUCCEEDED(member.entity->IsIntersectRect(pBound, &meets)) && meets) {
            *pRes = VARIANT_TRUE;
            break;
        }
    }
    return S_OK;
}

HRESULT UxDbGroup::Convert2BaseEntity(ISet** pSet) {
    if (!pSet) return E_POINTER;
    *pSet = nullptr;
    return S_OK;
}

// Answers with the array bound, not with the plain union that GetBound builds.
HRESULT UxDbGroup::GetExtension(IUxGeBound2d** pBound) { return GetArrayBound(pBound); }

// --- ITechnicsProp

HRESULT UxDbGroup::InitTechnicsData() { return S_OK; }
// The technics getters give fixed answers: along the line, parameter 0, marks hidden, no lead
// points. The setters accept a value and drop it without passing it to the members, so a value put
// here does not read back.
HRESULT UxDbGroup::get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) { return Get(VARIANT_TRUE, bIsAlongLine); }
HRESULT UxDbGroup::put_OutPrintDir(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbGroup::get_ImportPointParam(double* pVal) { return Get(0.0, pVal); }
HRESULT UxDbGroup::put_ImportPointParam(double) { return S_OK; }
HRESULT UxDbGroup::get_bShowTechnics(VARIANT_BOOL* pVal) { return Get(VARIANT_FALSE, pVal); }
HRESULT UxDbGroup::put_bShowTechnics(VARIANT_BOOL) { return S_OK; }
HRESULT UxDbGroup::get_ImportPoint(IUxGePoint2d** pVal) { return Get<IUxGePoint2d*>(nullptr, pVal); }
HRESULT UxDbGroup::put_ImportPoint(IUxGePoint2d*) { return S_OK; }
HRESULT UxDbGroup::get_ExportPoint(IUxGePoint2d** pVal) { return Get<IUxGePoint2d*>(nullptr, pVal); }
HRESULT UxDbGroup::put_ExportPoint(IUxGePoint2d*) { return S_OK; }

// --- IPersist

HRESULT UxDbGroup::GetClassID(CLSID* pClassID) { return Get(CLSID_UxDbGroup, pClassID); }

}  // namespace ux
