#include "core/model/entities/EntityObject.h"

#include <cmath>

namespace ux {

double NormaliseRotateAngle(double degrees) {
    double angle = degrees;
    if (angle > 360) {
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

ArrayOffset ArrayCopyOffset(const EntityCommonState& state, double width, double height, LONG row, LONG column) {
    ArrayOffset offset;
    offset.dx = column * (width + state.columnOffset) + (row % 2 != 0 ? state.offsetCWRow : 0);
    offset.dy = row * (height + state.rowOffset) + (column % 2 != 0 ? state.offsetCWCol : 0);
    return offset;
}

HRESULT WidenToArrayBound(const EntityCommonState& state, IUxGeBound2d* bound) {
    if (!bound) return E_POINTER;
    if (!state.isArray) return S_OK;
    const LONG rows = ClampArrayCount(state.rows);
    const LONG columns = ClampArrayCount(state.columns);
    double xmin = 0;
    double xmax = 0;
    double ymin = 0;
    double ymax = 0;
    HRESULT hr = bound->get(&xmin, &xmax, &ymin, &ymax);
    if (FAILED(hr)) return hr;
    const double fx = (xmax - xmin) + state.columnOffset;
    (fx > 0 ? xmax : xmin) += fx * (columns - 1);
    if (rows > 1) (state.offsetCWRow >= 0 ? xmax : xmin) += state.offsetCWRow;
    const double fy = (ymax - ymin) + state.rowOffset;
    (fy > 0 ? ymax : ymin) += fy * (rows - 1);
    if (columns > 1) {
        if (state.offsetCWCol < 0) ymin += state.offsetCWCol;
        if (state.offsetCWCol > 0) ymax += state.offsetCWCol;
    }
    return bound->set(xmin, xmax, ymin, ymax);
}

com::ComPtr<IUxSymbol> ChooseEntitySymbol(IDisplay* display, IUxSymbol* given, IUxLayer* layer, bool selected,
                                          VARIANT_BOOL output) {
    com::ComPtr<IUxSymbol> symbol;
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
