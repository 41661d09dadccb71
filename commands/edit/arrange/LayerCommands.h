#pragma once
// The layer commands.
//
// ChangeLayerCmd moves the selected objects to the layer of its code (10 after creation; the
// program makes one per layer of its toolbar). Objects on locked layers, and those on the target
// layer already, stay; the others change layer as one undo step. A code that no layer has does
// nothing.
//
// LayerPropCmd opens "Layer Property", the table of the drawing's feature layers in which the
// operator switches visibility and lock (LayerPropertyDlg.h). Those switches are view settings:
// they take effect at once and are not undone.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

class ChangeLayerCmd final : public CommandObject<CLSID_ChangeLayerCmd, IChangeLayerCmd, ICommand> {
public:
    static constexpr LONG kDefaultLayerCode = 10;

    HRESULT get_LayerCode(LONG* pVal) override;
    HRESULT put_LayerCode(LONG newVal) override;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        return CommandDefaults::EnabledIfApplication(application_, pVal);
    }

private:
    LONG layerCode_ = kDefaultLayerCode;
};

class LayerPropCmd final : public CommandObject<CLSID_LayerPropCmd, ILayerPropCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
