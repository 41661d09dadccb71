#pragma once
// The output order window (template 187, modeless) of the order tool: the candidates on the left in
// their drawing order, the new order being built on the right. Every change of the right list
// (">>" aside) puts its ids at the front of the drawing order at once, in list order; with "By
// Layer" only the chosen layer's entities are listed and placed, and the rest of the drawing keeps
// its relative order after them.
//
// One showing of the window is one undo step: the order when it was shown is kept, and hiding it
// (Enter, Escape, the close box or the tool's deactivation) records the change of the drawing
// order as one step, only the ids that moved, and nothing when the order is as it was.
//
// "Close other layers" hides the other feature layers while the box is checked; the layers'
// visibility taken when the window opened comes back whenever the window hides.
#include <QAbstractTableModel>

#include <optional>
#include <utility>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "commands/edit/arrange/DrawingOrderStep.h"
#include "shell/localisation/TemplateDialog.h"

class QCheckBox;
class QComboBox;
class QTableView;

namespace kestrix {

// The rows of one id list: the id in decimal, centred.
class OrderIdModel final : public QAbstractTableModel {
public:
    OrderIdModel(const IdList& ids, QObject* parent) : QAbstractTableModel(parent), ids_(ids) {}
    // The list changed under the model: every row is read again.
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const IdList& ids_;
};

class OutputOrderDialog final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 187;
    static constexpr int kByLayer = 1192;
    static constexpr int kLayerLabel = 364;
    static constexpr int kLayerCombo = 362;
    static constexpr int kCloseOthers = 244;
    static constexpr int kCandidateList = 225;
    static constexpr int kPlaceButton = 237;
    static constexpr int kPlaceAllButton = 234;
    static constexpr int kOrderList = 386;
    static constexpr int kResetButton = 229;
    static constexpr int kTopButton = 374;
    static constexpr int kUpButton = 376;
    static constexpr int kDownButton = 378;
    static constexpr int kBottomButton = 380;
    static constexpr int kReverseButton = 382;

    OutputOrderDialog(IZvApplication* app, QWidget* parent);
    ~OutputOrderDialog() override;

    // Shows the window for a new session with the layers of these codes kept out of its list.
    void Open(std::vector<LONG> excludedCodes);
    // Hides the window: the visibility taken at opening comes back and the session's change of
    // the drawing order is recorded. `fromWindow` (Enter, Escape, the close box) also unchecks
    // "Close other layers" and redraws the view.
    void Finish(bool fromWindow);

    // The view's selection to the end of the new order (">", and the tool's double click and Space).
    void PlaceSelection();
    // Every candidate to the end of the new order (">>"); the drawing is left as it is.
    void PlaceAll();
    void Reset();
    void MoveTop();
    void MoveUp();
    void MoveDown();
    void MoveBottom();
    void Reverse();
    void ChooseLayer(int index);
    void SetByLayer(bool checked);
    void SetCloseOthers(bool checked);
    // Rebuilds the rows from the id lists, each row selected when its entity is.
    void RefillRows();

    // Rows of the candidate list: a double click places the first selected one, Space every one.
    void PlaceFirstSelectedCandidate();
    void PlaceSelectedCandidates();

    const IdList& Candidates() const { return candidates_; }
    const IdList& Order() const { return order_; }
    IUxLayer* CurrentLayer() const { return currentLayer_.Get(); }
    // The layers the combo lists, in layer table order.
    std::vector<com::ComPtr<IUxLayer>> ListedLayers() const;
    QTableView* CandidateList() const { return candidateList_; }
    QTableView* OrderList() const { return orderList_; }
    QComboBox* LayerCombo() const { return layerCombo_; }

protected:
    bool OnInitDialog() override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeSnapshot();
    void RestoreSnapshot();
    void FillCombo();
    void RebuildCandidates();
    // Whether the id may be placed: any entity without a current layer, else one on that layer.
    bool OnCurrentLayer(LONG id) const;
    // Takes the id out of both lists and appends it to the order; false when it may not be placed.
    bool AppendToOrder(LONG id);
    // Puts the placed ids at the front of the drawing order, in list order.
    void ApplyOrder();
    void FireModified() const;
    // The view's selection follows the selected rows of both lists.
    void MirrorSelection();
    std::vector<int> SelectedRows(QTableView* list) const;
    void SelectRows(QTableView* list, const std::vector<int>& rows);
    void ReloadModels();
    // Top and Bottom: the selected rows of the order list, in their order, to one end.
    void MoveSelectedRowsToEnd(bool toTop);
    // Applies the order after a move of order rows, which stay selected at their new places.
    void FinishRowMove(const std::vector<int>& selectedRows);

    com::ComPtr<IZvApplication> app_;
    std::vector<LONG> excludedCodes_;
    IdList candidates_;
    IdList order_;
    com::ComPtr<IUxLayer> currentLayer_;
    bool listsFilled_ = true;
    std::vector<std::pair<com::ComPtr<IUxLayer>, bool>> snapshot_;
    std::optional<DrawingOrderStep> session_;

    QCheckBox* byLayer_ = nullptr;
    QCheckBox* closeOthers_ = nullptr;
    QComboBox* layerCombo_ = nullptr;
    QTableView* candidateList_ = nullptr;
    QTableView* orderList_ = nullptr;
    OrderIdModel* candidateModel_ = nullptr;
    OrderIdModel* orderModel_ = nullptr;
};

}  // namespace kestrix
