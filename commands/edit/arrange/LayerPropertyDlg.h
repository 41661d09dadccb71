#pragma once
// The "Layer Property" dialog (template 1057): one row per feature layer that holds an object of
// the drawing, in the order of its first object in the drawing order, with the layer's code on its
// colour and check boxes for Visible and Lock. A toggled check box (message 1225, the column in the
// second parameter) changes the layer of the list's selected row at once: hiding a layer drops its
// objects from the selection and redraws the view; a lock changes nothing on screen.
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "shell/localisation/TemplateDialog.h"

namespace shell {
class CGridListCtrl;
}

namespace kestrix {

// The feature layers that carry an object of the drawing, each once, by the drawing order of their
// first object.
std::vector<com::ComPtr<IUxLayer>> FeatureLayersInUse(IZvApplication* app);

class LayerPropertyDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 1057;
    static constexpr int kLayerList = 1029;
    static constexpr int kVisibleColumn = 1;
    static constexpr int kLockColumn = 2;

    LayerPropertyDlg(IZvApplication* app, QWidget* parent);

    // Runs the dialog modally.
    void Run();

    shell::CGridListCtrl* List() const { return list_; }

protected:
    bool OnInitDialog() override;

private:
    void FillRows();
    // Message 1225 of the list.
    void OnCheckToggled(quint32 value, qint32 column);
    void HideLayer(IUxLayer* layer);

    com::ComPtr<IZvApplication> app_;
    shell::CGridListCtrl* list_ = nullptr;
};

}  // namespace kestrix
