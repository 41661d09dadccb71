#pragma once
// The order tool: shows the output order window and, while it is current, lets clicks in the view
// select entities (on the window's layer when it has one) and a double click or Space append the
// selection to the new order. Enabled when the drawing holds two entities on feature layers.
//
// The window is made by the first click and kept for the next; deactivating the tool hides it,
// puts the layers' visibility back and records the session's change of order as one undo step.
#include <QPointer>

#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class OutputOrderDialog;

class ElementOrderCmd final : public ToolObject<CLSID_ElementOrderCmd, IElementOrderCmd, ICommand, ITool> {
public:
    ~ElementOrderCmd() override;

    HRESULT AddInvalidLayer(LONG layerCode) override;
    HRESULT ClearInvalidLayer() override;

    OutputOrderDialog* Window() const;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnDblClickBody() override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    void PlaceSelectionWhenShown();

    std::vector<LONG> excludedCodes_;
    QPointer<OutputOrderDialog> window_;
};

}  // namespace kestrix
