/*
 * Declares the selection object of a view, which holds entity IDs in the order of adding and
 * reaches the entities through an application handed in by SetApplication. Until that call the IDs
 * can be added, removed and counted, but no boxes can be found for them.
 */
#pragma once
#include <unordered_set>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationLink.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ComPtr.h"

namespace ux {

class Selection : public UxObject<ISelection, IApplicationLink> {
public:
    Selection();

    // ISelection
    HRESULT Add(LONG nObjectId) override;
    HRESULT Remove(LONG nObjectId) override;
    HRESULT get_Count(LONG* pVal) override;
    HRESULT GetSelect(LONG nIndex, LONG* pRes) override;
    HRESULT Clear() override;
    HRESULT IsSelected(LONG nObjectId, VARIANT_BOOL* pRes) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT UpdateBound() override;
    HRESULT Refresh(IDisplay* pDisplay) override;
    HRESULT get_Symbol(IUxSymbol** pVal) override;
    HRESULT put_Symbol(IUxSymbol* newVal) override;
    HRESULT HitTest(double X, double Y, double tol, UxTrackerLocation* pRes) override;
    HRESULT QueryCursor(UxTrackerLocation nTrackLocation, LONG* pRes) override;
    HRESULT get_CenterSymbol(IUxSymbol** pVal) override;
    HRESULT put_CenterSymbol(IUxSymbol* newVal) override;
    HRESULT get_MarkerSymbol(IUxSymbol** pVal) override;
    HRESULT put_MarkerSymbol(IUxSymbol* newVal) override;
    HRESULT GetExtension(IUxGeBound2d** pRes) override;
    HRESULT get_ShowHandle(LONG* pVal) override;
    HRESULT put_ShowHandle(LONG newVal) override;
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override;

    // IApplicationLink
    HRESULT SetApplication(IZvApplication* application) override;

private:
    // Chooses which box UnitedBound asks the entities for, so that GetBound and GetExtension share
    // one loop.
    enum class BoxKind { Bound, Extension };
    HRESULT UnitedBound(BoxKind kind, IUxGeBound2d** result);
    com::ComPtr<IUxDbObjectTable> ShapeTable() const;
    void DrawTracker(IDisplay* display, double xmin, double xmax, double ymin, double ymax) const;

    // 0, 1 or 2, held in that range by put_ShowHandle.
    LONG showHandle_ = 2;
    // In order of adding, with a set beside for lookups, so that large selections stay linear.
    std::vector<LONG> ids_;
    // Holds the same IDs as ids_; Add, Remove and Clear must change both together.
    std::unordered_set<LONG> members_;
    // A plain pointer without a reference of its own, so the application must outlive its use here
    // or be replaced by null.
    IZvApplication* application_ = nullptr;
    // The last united box, null after UpdateBound on an empty selection.
    com::ComPtr<IUxGeBound2d> bound_;
    com::ComPtr<IUxSymbol> symbol_;
    com::ComPtr<IUxSymbol> centerSymbol_;
    com::ComPtr<IUxSymbol> markerSymbol_;
};

}  // namespace ux
