/*
 * Free functions behind the entity classes: they bring stored angles, modes and counts into range,
 * widen a bound over the array copies, and choose the symbol to draw with.
 */
#include "core/model/entities/EntityObject.h"

#include <cmath>

namespace ux {

double NormaliseRotateAngle(double degrees) {
    double angle = degrees;
    if (angle > 360) {
        // Takes off all whole turns at once: 725.5 gives floor(725 / 360) = 2, leaving 5.5. For
        // 540 this leaves 180, which stays; 350 skips this step and becomes -10 below.
        angle -= 360 * std::floor(std::trunc(angle) / 360);
    } else if (angle < -360) {
        angle += 360 * std::floor(std::trunc(std::fabs(angle)) / 360);
    }
    if (angle > 180) {
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    return angle;
}

LONG ClampFillMode(LONG mode) {
    if (mode <= 0) return 0;
    if (mode >= 2) return 2;
    return 1;
}

ArrayGrid ArrayGridOf(const EntityCommonState& state) {
    ArrayGrid grid;
    grid.rows = ClampArrayCount(state.rows);
    grid.columns = ClampArrayCount(state.columns);
    grid.rowOffset = state.rowOffset;
    grid.columnOffset = state.columnOffset;
    grid.offsetCWRow = state.offsetCWRow;
    grid.offsetCWCol = state.offsetCWCol;
    return grid;
}

HRESULT WidenToArrayBound(const EntityCommonState& state, IUxGeBound2d* bound) {
    if (!bound) return E_POINTER;
    if (!state.isArray) return S_OK;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    const HRESULT hr = bound->get(&xmin, &xmax, &ymin, &ymax);
    // Returns before set, so a bound that cannot be read is not overwritten with the zeros above.
    if (FAILED(hr)) return hr;
    ArrayGridOf(state).Widen(xmin, xmax, ymin, ymax);
    return bound->set(xmin, xmax, ymin, ymax);
}

com::ComPtr<IUxSymbol> ChooseEntitySymbol(IDisplay* display, IUxSymbol* given, IUxLayer* layer, bool selected,
                                          VARIANT_BOOL output) {
    com::ComPtr<IUxSymbol> symbol;
    // Tested before the given symbol, so an entity that is not output never draws with the
    // caller's symbol. Without a display the result is null.
    if (!output) {
        if (display) display->GetDisableSymbol(symbol.Put());
        return symbol;
    }
    if (given) return com::ComPtr<IUxSymbol>(given);
    if (layer) {
        if (selected) {
            layer->get_SelSymbol(symbol.Put());
        } else {
            layer->get_Symbol(symbol.Put());
        }
    }
    return symbol;
}

com::ComPtr<IUxSymbol> ArrayCopySymbol(IDisplay* display) {
    com::ComPtr<IUxSymbol> symbol;
    if (display) display->GetSimpleArraySymbol(symbol.Put());
    return symbol;
}

}  // namespace ux
