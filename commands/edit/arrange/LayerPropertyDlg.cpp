/*
 * Fills a grid with the feature layers in use and turns a toggled check box into a change of the
 * layer in that row. The rows keep no link to their layers: filling and toggling both call
 * FeatureLayersInUse and match by position. That holds only while the drawing order and the
 * objects' layers stay as they were when the grid was filled. Changes go straight to the layer, so
 * closing the dialog has nothing left to apply.
 */
#include "commands/edit/arrange/LayerPropertyDlg.h"

#include <QPushButton>

#include <algorithm>
#include <string>

#include "commands/base/library/KestrixModule.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/widgets/CGridListCtrl.h"

namespace kestrix {

namespace {
constexpr int kVisibleText = 482;
constexpr int kLockText = 483;
constexpr int kLayerText = 484;
constexpr int kColumnWidth = 50;
}  // namespace

std::vector<com::ComPtr<IUxLayer>> FeatureLayersInUse(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    std::vector<com::ComPtr<IUxLayer>> layers;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        // An id without an entity or layer is passed over, as are layers of other types.
        if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) continue;
        // The search compares layer pointers and keeps the first find, which gives the rows their
        // order.
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(std::move(layer));
    }
    return layers;
}

LayerPropertyDlg::LayerPropertyDlg(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app) {}

bool LayerPropertyDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        g_ResourceManager->LocalizeControl(this, kTemplate, IDOK);
    }
    // The template's list view marks the place of the grid.
    QRect area;
    if (QWidget* placeholder = GetDlgItem(kLayerList)) {
        area = placeholder->geometry();
        // The placeholder goes before the grid takes over its number, so that GetDlgItem finds one
        // control under kLayerList.
        delete placeholder;
    }
    list_ = new shell::CGridListCtrl(this);
    shell::SetControlNumber(list_, kLayerList);
    if (area.isValid()) list_->setGeometry(area);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->ReportCheckColumn(true);
    // Each column is described as text, width and a last field of 1, joined by commas; a text T
    // gives "T,50,1", and semicolons part the columns.
    const auto column = [](int text) { return LibraryString(text) + "," + std::to_string(kColumnWidth) + ",1"; };
    list_->SetColumns(column(kLayerText) + ";" + column(kVisibleText) + ";" + column(kLockText));
    list_->DeleteAllRows();
    FillRows();
    // Connected after FillRows, so that setting the initial check marks cannot reach
    // OnCheckToggled.
    connect(list_, &shell::CGridListCtrl::message, this, [this](quint32 message, quint32 value, qint32 column) {
        if (message == shell::CGridListCtrl::kCheckToggled) OnCheckToggled(value, column);
    });
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    return true;
}

void LayerPropertyDlg::FillRows() {
    int row = 0;
    for (const auto& layer : FeatureLayersInUse(app_.Get())) {
        LONG code = 0;
        Call(layer, &IUxLayer::get_LayerCode, &code);
        const LayerFlags flags = FlagsOf(layer.Get());
        // Column 0 holds the code and the layer's colour; the two check columns follow it.
        list_->AddRow(row, std::to_string(code));
        list_->SetCellCheck(row, kVisibleColumn, flags.visible ? 1 : 0);
        list_->SetCellCheck(row, kLockColumn, flags.locked ? 1 : 0);
        list_->SetCellColor(row, 0, static_cast<uint32_t>(LayerLineColour(layer.Get())));
        ++row;
    }
}

void LayerPropertyDlg::OnCheckToggled(quint32 value, qint32 column) {
    const auto selected = list_->selectionModel()->selectedRows();
    // Column 0 has no check box, so only columns from 1 on can change a layer.
    if (selected.isEmpty() || column <= 0) return;
    int row = selected.front().row();
    // Should several rows be selected, the topmost one counts.
    for (const QModelIndex& index : selected) row = std::min(row, index.row());
    // Rows and layers are matched by position in a list made afresh.
    const auto layers = FeatureLayersInUse(app_.Get());
    if (row >= static_cast<int>(layers.size())) return;
    IUxLayer* layer = layers[static_cast<size_t>(row)].Get();
    const VARIANT_BOOL checked = value == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    if (column == kVisibleColumn) {
        Call(layer, &IUxLayer::put_Visible, checked);
        // The objects leave the selection before the refresh, so that the view is not redrawn with
        // hidden objects still selected.
        if (!checked) HideLayer(layer);
        Call(ViewOf(app_.Get()), &IUxView::Refresh);
    } else if (column == kLockColumn) {
        Call(layer, &IUxLayer::put_Lock, checked);
    }
}

void LayerPropertyDlg::HideLayer(IUxLayer* layer) {
    const auto selection = SelectionOf(app_.Get());
    const auto shapes = ShapeTableOf(app_.Get());
    // The loop walks this list of ids while it removes from the selection, going from the last id
    // to the first.
    const IdList selected = SelectedIds(selection.Get());
    for (auto id = selected.rbegin(); id != selected.rend(); ++id) {
        const auto entity = FindEntity(shapes.Get(), *id);
        if (entity && LayerOf(entity.Get()).Get() == layer) Call(selection, &ISelection::Remove, *id);
    }
}

void LayerPropertyDlg::Run() {
    // The window is created on the first run; if that fails, nothing is shown.
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace kestrix
