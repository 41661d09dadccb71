/*
 * Lets the operator rearrange the drawing order by moving ids from a candidate list into an order
 * list, for one feature layer or for the visible ones together. Open starts a session, notes which
 * layers are visible, fills the layer combo and then the lists; Finish puts the visibility back,
 * hides the window and records the session. The handlers edit candidates_ and order_, ApplyOrder
 * carries order_ over to the drawing, and the table models are then reloaded. Rows and the
 * drawing's selection follow each other, with listsFilled_ holding back the echo while the code
 * itself changes the rows.
 */
#include "commands/edit/arrange/OutputOrderDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/edit/EditBounds.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/base/IdPositions.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "shell/localisation/ResourceManager.h"

namespace kestrix {

namespace {

constexpr int kOrderIdColumnWidth = 50;
// The fill of a chosen item of the layer combo.
constexpr QRgb kChosenLayerFill = qRgb(180, 180, 180);
// The combo items have no text; their colour travels under this role from FillCombo to the
// delegate.
constexpr int kLayerColourRole = Qt::UserRole + 1;

// ApplyOrder throws when the new order is refused, and Qt does not support exceptions leaving a
// slot, so the handlers run their work inside com::GuardCall.
void RunOrderHandler(const std::function<void()>& handler) {
    com::GuardCall([&] {
        handler();
        return S_OK;
    });
}

QColor ColourOfRef(int32_t colourRef) {
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
    return QColor(colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF);
}

// The layer combo's items: the layer's line colour, inset 2 pixels left and right and 1 top and
// bottom, on grey when chosen.
class LayerSwatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool chosen = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, chosen ? QColor(kChosenLayerFill) : option.palette.base().color());
        const QVariant colour = index.data(kLayerColourRole);
        if (colour.isValid()) painter->fillRect(option.rect.adjusted(2, 1, -2, -1), colour.value<QColor>());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(Qt::DotLine);
            // With a one pixel pen drawRect reaches one pixel past the rectangle's width and
            // height, hence the shrinking.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
};

// Accepts null and answers false, so callers may pass the layer of an id that has no entity.
bool IsFeatureLayer(IUxLayer* layer) { return layer && FlagsOf(layer).type == UxFeatureLayer; }

com::ComPtr<ILayerObjectTable> LayerTableOf(IZvApplication* app) {
    com::ComPtr<ILayerObjectTable> layers;
    Call(MapOf(app), &IUxMap::get_LayerTable, layers.Put());
    return layers;
}

// Returns the feature layers in the order of the layer table, whether or not an object lies on
// them; ListedLayers narrows them down.
std::vector<com::ComPtr<IUxLayer>> FeatureLayersOf(IZvApplication* app) {
    const auto table = LayerTableOf(app);
    LONG count = 0;
    Call(table, &ILayerObjectTable::GetCount, &count);
    std::vector<com::ComPtr<IUxLayer>> layers;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxLayer> layer;
        Call(table, &ILayerObjectTable::GetLayer, i, layer.Put());
        if (IsFeatureLayer(layer.Get())) layers.push_back(layer);
    }
    return layers;
}

}  // namespace

// ---- The rows ------------------------------------------------------------------------------------

void OrderIdModel::Reload() {
    // The ids are changed elsewhere; the reset makes the views read them again. It also drops the
    // views' selected rows without a selectionChanged signal, so callers select rows again
    // afterwards.
    beginResetModel();
    endResetModel();
}

int OrderIdModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int OrderIdModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant OrderIdModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return QString::number(ids_[static_cast<size_t>(index.row())]);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
}

QVariant OrderIdModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) return QStringLiteral("ID");
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- The window ----------------------------------------------------------------------------------

OutputOrderDialog::OutputOrderDialog(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app) {}

OutputOrderDialog::~OutputOrderDialog() = default;

bool OutputOrderDialog::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kLayerLabel, kCloseOthers, kResetButton, kTopButton, kUpButton, kDownButton, kBottomButton,
                            kReverseButton})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    byLayer_ = qobject_cast<QCheckBox*>(GetDlgItem(kByLayer));
    closeOthers_ = qobject_cast<QCheckBox*>(GetDlgItem(kCloseOthers));
    layerCombo_ = qobject_cast<QComboBox*>(GetDlgItem(kLayerCombo));
    candidateList_ = qobject_cast<QTableView*>(GetDlgItem(kCandidateList));
    orderList_ = qobject_cast<QTableView*>(GetDlgItem(kOrderList));
    // Later methods use these five controls without a null check, so a template that lacks one of
    // them fails here.
    if (!byLayer_ || !closeOthers_ || !layerCombo_ || !candidateList_ || !orderList_) return false;

    layerCombo_->setItemDelegate(new LayerSwatchDelegate(layerCombo_));
    candidateModel_ = new OrderIdModel(candidates_, this);
    orderModel_ = new OrderIdModel(order_, this);
    for (auto [list, model] : {std::pair{candidateList_, candidateModel_}, std::pair{orderList_, orderModel_}}) {
        list->setModel(model);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->verticalHeader()->hide();
        list->setColumnWidth(0, kOrderIdColumnWidth);
        list->installEventFilter(this);
        // setModel gives the list a new selection model, so this connection has to come after it.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            // Only changes made by the operator are passed on to the drawing; see RefillRows.
            if (listsFilled_) RunOrderHandler([this] { MirrorSelection(); });
        });
    }
    connect(candidateList_, &QAbstractItemView::doubleClicked, this,
            [this] { RunOrderHandler([this] { PlaceFirstSelectedCandidate(); }); });

    const std::pair<int, void (OutputOrderDialog::*)()> buttons[] = {
        {kPlaceButton, &OutputOrderDialog::PlaceSelection},
        {kPlaceAllButton, &OutputOrderDialog::PlaceAll},
        {kResetButton, &OutputOrderDialog::Reset},
        {kTopButton, &OutputOrderDialog::MoveTop},
        {kUpButton, &OutputOrderDialog::MoveUp},
        {kDownButton, &OutputOrderDialog::MoveDown},
        {kBottomButton, &OutputOrderDialog::MoveBottom},
        {kReverseButton, &OutputOrderDialog::Reverse},
    };
    for (const auto& button : buttons) {
        const auto handler = button.second;
        if (auto* widget = qobject_cast<QPushButton*>(GetDlgItem(button.first))) {
            // An auto-default button would take Enter as a click while it has the focus; without
            // it the key reaches keyPressEvent and closes the window.
            widget->setAutoDefault(false);
            connect(widget, &QPushButton::clicked, this,
                    [this, handler] { RunOrderHandler([this, handler] { (this->*handler)(); }); });
        }
    }
    // The signals activated and clicked come only from the operator, so the setCurrentIndex and
    // setChecked calls inside the handlers do not start them again.
    connect(layerCombo_, &QComboBox::activated, this,
            [this](int index) { RunOrderHandler([this, index] { ChooseLayer(index); }); });
    connect(byLayer_, &QCheckBox::clicked, this,
            [this](bool checked) { RunOrderHandler([this, checked] { SetByLayer(checked); }); });
    connect(closeOthers_, &QCheckBox::clicked, this,
            [this](bool checked) { RunOrderHandler([this, checked] { SetCloseOthers(checked); }); });

    closeOthers_->setChecked(false);
    byLayer_->setChecked(true);
    return true;
}

// ---- Sessions ------------------------------------------------------------------------------------

void OutputOrderDialog::Open(std::vector<LONG> excludedCodes) {
    excludedCodes_ = std::move(excludedCodes);
    // A session still running is kept, so opening the window again does not begin a second one.
    if (!session_) session_.emplace(app_.Get());
    show();
    // The order matters: FillCombo asks ListedLayers, which reads the snapshot, and Reset takes
    // the layer from the combo's index.
    TakeSnapshot();
    FillCombo();
    Reset();
}

void OutputOrderDialog::Finish(bool fromWindow) {
    // Layers hidden by the close-others box become visible again before the view is refreshed.
    RestoreSnapshot();
    hide();
    if (fromWindow) {
        closeOthers_->setChecked(false);
        Call(ViewOf(app_.Get()), &IUxView::Refresh);
    }
    if (session_) {
        // The step is moved out first, so session_ is already empty while Record runs; if Record
        // throws, the next Open still starts a new session.
        const DrawingOrderStep step = std::move(*session_);
        session_.reset();
        step.Record();
    }
}

// Escape ends up here through QDialog. The result code is ignored and the base class is not
// called, because Finish does the hiding.
void OutputOrderDialog::done(int) {
    RunOrderHandler([this] { Finish(true); });
}

void OutputOrderDialog::keyPressEvent(QKeyEvent* event) {
    // Enter closes the window as Escape does: it has no OK button to press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return done(QDialog::Accepted);
    shell::TemplateDialog::keyPressEvent(event);
}

void OutputOrderDialog::closeEvent(QCloseEvent* event) {
    // The event is refused so that Qt leaves the closing to Finish, which hides the window and
    // keeps it for the next Open.
    event->ignore();
    RunOrderHandler([this] { Finish(true); });
}

bool OutputOrderDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return shell::TemplateDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // These keys go on to the list and from there to the dialog, where they close the window.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return false;
    if (watched == candidateList_ && key == Qt::Key_Space) RunOrderHandler([this] { PlaceSelectedCandidates(); });
    // All other key presses in the two lists end here, so arrow keys and typed characters do not
    // move their selection.
    return watched == candidateList_ || watched == orderList_;
}

// ---- Layers --------------------------------------------------------------------------------------

void OutputOrderDialog::TakeSnapshot() {
    snapshot_.clear();
    // The pair keeps the state of this moment, so a new snapshot belongs after RestoreSnapshot
    // when layers may have been hidden meanwhile.
    for (auto& layer : FeatureLayersOf(app_.Get())) snapshot_.emplace_back(layer, FlagsOf(layer.Get()).visible);
}

void OutputOrderDialog::RestoreSnapshot() {
    for (const auto& [layer, visible] : snapshot_)
        Call(layer, &IUxLayer::put_Visible, visible ? VARIANT_TRUE : VARIANT_FALSE);
    // With the list emptied, a second call changes no layer.
    snapshot_.clear();
}

// Gives the layers the combo shows, in table order. The combo's index is a position in this list,
// and ChooseLayer and Reset build the list again to find the layer behind it.
std::vector<com::ComPtr<IUxLayer>> OutputOrderDialog::ListedLayers() const {
    const auto shapes = ShapeTableOf(app_.Get());
    std::unordered_set<IUxLayer*> used;
    for (LONG id : DrawingOrder(SystemTableOf(app_.Get()).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (IsFeatureLayer(layer.Get())) used.insert(layer.Get());
    }
    std::vector<com::ComPtr<IUxLayer>> listed;
    for (auto& layer : FeatureLayersOf(app_.Get())) {
        if (!used.contains(layer.Get())) continue;
        LONG code = 0;
        Call(layer, &IUxLayer::get_LayerCode, &code);
        if (std::find(excludedCodes_.begin(), excludedCodes_.end(), code) != excludedCodes_.end()) continue;
        // A layer hidden by the close-others box has to stay on offer. With A and B visible at the
        // snapshot and A chosen alone, B is hidden now but still listed; a layer hidden from the
        // start is not.
        const bool shownBefore = std::any_of(snapshot_.begin(), snapshot_.end(),
                                             [&](const auto& pair) { return pair.first == layer && pair.second; });
        if (FlagsOf(layer.Get()).visible || shownBefore) listed.push_back(layer);
    }
    return listed;
}

void OutputOrderDialog::FillCombo() {
    layerCombo_->clear();
    for (const auto& layer : ListedLayers()) {
        layerCombo_->addItem(QString());
        layerCombo_->setItemData(layerCombo_->count() - 1, ColourOfRef(LayerLineColour(layer.Get())), kLayerColourRole);
    }
    if (layerCombo_->count() > 0) layerCombo_->setCurrentIndex(0);
}

void OutputOrderDialog::ChooseLayer(int index) {
    const auto layers = ListedLayers();
    const bool valid = index >= 0 && static_cast<size_t>(index) < layers.size();
    // Without by-layer mode, or with an index outside the list, no layer is current, and the lists
    // then take in the visible feature layers together.
    currentLayer_ = byLayer_->isChecked() && valid ? layers[static_cast<size_t>(index)] : nullptr;
    if (valid) layerCombo_->setCurrentIndex(index);
    // Must follow the change of currentLayer_, as it shows that layer and hides or shows the
    // others around it.
    SetCloseOthers(closeOthers_->isChecked());
    // Only the list is emptied; what was already applied stays in the drawing.
    order_.clear();
    RebuildCandidates();
    RefillRows();
    Call(ViewOf(app_.Get()), &IUxView::Refresh);
}

void OutputOrderDialog::SetByLayer(bool checked) {
    byLayer_->setChecked(checked);
    for (int control : {kLayerCombo, kLayerLabel, kCloseOthers})
        if (QWidget* widget = GetDlgItem(control)) widget->setEnabled(checked);
    if (!checked) currentLayer_ = nullptr;
    // Visibility is put back before the new snapshot, which would otherwise note layers hidden by
    // the close-others box as hidden by the operator.
    RestoreSnapshot();
    TakeSnapshot();
    FillCombo();
    Reset();
}

void OutputOrderDialog::SetCloseOthers(bool checked) {
    closeOthers_->setChecked(checked);
    if (currentLayer_) {
        Call(currentLayer_, &IUxLayer::put_Visible, VARIANT_TRUE);
        for (const auto& [layer, visible] : snapshot_) {
            // Layers that were hidden at the snapshot stay hidden whichever way the box is set.
            if (layer == currentLayer_ || !visible) continue;
            Call(layer, &IUxLayer::put_Visible, checked ? VARIANT_FALSE : VARIANT_TRUE);
        }
        Call(SelectionOf(app_.Get()), &ISelection::Clear);
    }
    Call(ViewOf(app_.Get()), &IUxView::Refresh);
}

// ---- The lists -----------------------------------------------------------------------------------

bool OutputOrderDialog::OnCurrentLayer(LONG id) const {
    // Without a current layer no id is turned away; with one, an id that has no entity is.
    if (!currentLayer_) return true;
    const auto entity = FindEntity(ShapeTableOf(app_.Get()).Get(), id);
    return entity && LayerOf(entity.Get()) == currentLayer_;
}

// Lists the ids in drawing order without looking at order_. Callers empty order_ first, or an id
// could stand in both lists.
void OutputOrderDialog::RebuildCandidates() {
    candidates_.clear();
    const auto shapes = ShapeTableOf(app_.Get());
    for (LONG id : DrawingOrder(SystemTableOf(app_.Get()).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        const bool listed =
            currentLayer_ ? layer == currentLayer_ : IsFeatureLayer(layer.Get()) && FlagsOf(layer.Get()).visible;
        if (listed) candidates_.push_back(id);
    }
}

// Starts both lists afresh from the drawing as it now stands. Moves already applied are not taken
// back.
void OutputOrderDialog::Reset() {
    if (byLayer_->isChecked() && layerCombo_->currentIndex() < 0) return;
    order_.clear();
    candidates_.clear();
    const auto layers = ListedLayers();
    const int index = layerCombo_->currentIndex();
    currentLayer_ = byLayer_->isChecked() && index >= 0 && static_cast<size_t>(index) < layers.size()
                        ? layers[static_cast<size_t>(index)]
                        : nullptr;
    if (!layers.empty()) RebuildCandidates();
    RefillRows();
}

void OutputOrderDialog::ReloadModels() {
    candidateModel_->Reload();
    orderModel_->Reload();
}

void OutputOrderDialog::RefillRows() {
    // While this is false, MirrorSelection is not called. Otherwise selecting rows in the first
    // list would clear the drawing's selection and refill it from half-set lists.
    listsFilled_ = false;
    if (layerCombo_->currentIndex() < 0 || !byLayer_->isChecked()) currentLayer_ = nullptr;
    ReloadModels();
    const IdList selected = SelectedIds(SelectionOf(app_.Get()).Get());
    // The selected ids go into a set, so that each row needs one quick lookup however many objects
    // are selected.
    const std::unordered_set<LONG> chosen(selected.begin(), selected.end());
    for (auto [list, ids] : {std::pair{orderList_, &order_}, std::pair{candidateList_, &candidates_}}) {
        std::vector<int> rows;
        for (size_t row = 0; row < ids->size(); ++row)
            if (chosen.contains((*ids)[row])) rows.push_back(static_cast<int>(row));
        SelectRows(list, rows);
    }
    listsFilled_ = true;
}

std::vector<int> OutputOrderDialog::SelectedRows(QTableView* list) const {
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(index.row());
    // Qt does not promise an order for selected rows, while the move methods count on ascending
    // ones.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void OutputOrderDialog::SelectRows(QTableView* list, const std::vector<int>& rows) {
    QItemSelection selection;
    // The rows are gathered into one selection, so the list reports a single change instead of one
    // per row.
    for (int row : rows) selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Makes the drawing's selection equal to the rows selected in both lists; selected objects that
// are in neither list drop out.
void OutputOrderDialog::MirrorSelection() {
    const auto selection = SelectionOf(app_.Get());
    const NodeBound before = SelectionBounds(app_.Get());
    Call(selection, &ISelection::Clear);
    for (auto [list, ids] : {std::pair{orderList_, &order_}, std::pair{candidateList_, &candidates_}})
        for (int row : SelectedRows(list)) Call(selection, &ISelection::Add, (*ids)[static_cast<size_t>(row)]);
    // Objects that lost their selection need redrawing as much as those that gained it.
    const NodeBound region = before.United(SelectionBounds(app_.Get()));
    if (region.valid) RefreshDrawingBounds(app_.Get(), region);
}

bool OutputOrderDialog::AppendToOrder(LONG id) {
    if (!OnCurrentLayer(id)) return false;
    std::erase(candidates_, id);
    // An id placed again moves to the end instead of appearing twice: order 5, 7, 9 with 5
    // appended becomes 7, 9, 5.
    std::erase(order_, id);
    order_.push_back(id);
    return true;
}

void OutputOrderDialog::ApplyOrder() {
    // The placed ids first, in list order, then every other id in its present order: one pass
    // over the drawing however many ids are placed. An id the drawing no longer holds is skipped.
    // The drawing's positions by id serve both as "is present" and, once taken, "already placed".
    // The order is walked in place, so that the layer check of every placed id on every apply
    // reaches its entity without a lookup.
    struct OrderWalk final : IUxEntityVisitor {
        // Both vectors grow together, so the position that waiting.At gives for an id is also the
        // index of its entity.
        void Visit(LONG id, IUxDbEntity* entity, IUxDbEntityExtent*) override {
            ids.push_back(id);
            entities.push_back(entity);
        }
        IdList ids;
        std::vector<IUxDbEntity*> entities;
    } now;
    const auto system = SystemTableOf(app_.Get());
    QueryCore<IUxDrawingOrderWalk>(system)->Walk(now);
    ux::IdPositions waiting(now.ids);
    IdList arranged;
    arranged.reserve(now.ids.size());
    // With the drawing at 1, 2, 3, 4, 5 and order_ at 4, 2, this loop arranges 4, 2 and the next
    // one adds 1, 3, 5.
    for (LONG id : order_) {
        const size_t at = waiting.At(id);
        if (at == ux::IdPositions::kNone) continue;
        // A placed object that has left the current layer is not taken here; it stays waiting and
        // follows with the rest in its present order.
        if (currentLayer_ && (!now.entities[at] || LayerOf(now.entities[at]) != currentLayer_)) continue;
        waiting.Take(id);
        arranged.push_back(id);
    }
    for (LONG id : now.ids)
        if (waiting.At(id) != ux::IdPositions::kNone) arranged.push_back(id);
    // An order that is already right is not written again.
    if (arranged == now.ids) return;
    com::ThrowIfFailed(QueryCore<IUxDrawingOrderArrange>(system)->Arrange(arranged), ISysObjectTable::iid);
}

void OutputOrderDialog::FireModified() const { Call(MapOf(app_.Get()), &IUxMap::FireMapChanged, ChangeType_MapModify); }

// Places what is selected in the drawing, whichever list shows it. Ids off the current layer are
// passed over.
void OutputOrderDialog::PlaceSelection() {
    const auto selection = SelectionOf(app_.Get());
    for (LONG id : SelectedIds(selection.Get())) AppendToOrder(id);
    ApplyOrder();
    listsFilled_ = false;
    ReloadModels();
    if (!candidates_.empty()) {
        // The next candidate is selected in the drawing and in the list, so that pressing the
        // button again places it.
        Call(selection, &ISelection::Add, candidates_.front());
        SelectRows(candidateList_, {0});
    }
    listsFilled_ = true;
    FireModified();
}

// The candidates go behind the ids placed before, in their listed order: order 7 with candidates
// 3, 5 becomes 7, 3, 5.
void OutputOrderDialog::PlaceAll() {
    for (LONG id : IdList(candidates_))
        if (OnCurrentLayer(id)) {
            std::erase(order_, id);
            order_.push_back(id);
        }
    candidates_.clear();
    listsFilled_ = false;
    ReloadModels();
    listsFilled_ = true;
    FireModified();
}

// Serves the double click, which places a single object: the topmost selected row.
void OutputOrderDialog::PlaceFirstSelectedCandidate() {
    const std::vector<int> rows = SelectedRows(candidateList_);
    if (rows.empty() || !AppendToOrder(candidates_[static_cast<size_t>(rows.front())])) return;
    ApplyOrder();
    RefillRows();
}

void OutputOrderDialog::PlaceSelectedCandidates() {
    IdList chosen;
    // The ids are read before the first one is placed, because AppendToOrder erases from
    // candidates_ and shifts the rows below.
    for (int row : SelectedRows(candidateList_)) chosen.push_back(candidates_[static_cast<size_t>(row)]);
    for (LONG id : chosen)
        if (!AppendToOrder(id)) {
            RefillRows();
            return;
        }
    ApplyOrder();
    RefillRows();
}

void OutputOrderDialog::MoveTop() { MoveSelectedRowsToEnd(true); }
void OutputOrderDialog::MoveBottom() { MoveSelectedRowsToEnd(false); }

// Splits order_ into selected and other ids, each part keeping its own sequence, and joins them
// again. With 10, 20, 30, 40 and rows 1 and 3, top gives 20, 40, 10, 30 with rows 0 and 1
// selected; bottom gives 10, 30, 20, 40 with rows 2 and 3.
void OutputOrderDialog::MoveSelectedRowsToEnd(bool toTop) {
    const std::vector<int> rows = SelectedRows(orderList_);
    if (rows.empty()) return;
    IdList moved, rest;
    for (size_t i = 0, next = 0; i < order_.size(); ++i) {
        // One step through the ascending rows beside the ids is enough to tell the selected ones.
        const bool selected = next < rows.size() && rows[next] == static_cast<int>(i);
        (selected ? moved : rest).push_back(order_[i]);
        if (selected) ++next;
    }
    const size_t first = toTop ? 0 : rest.size();
    order_ = toTop ? moved : rest;
    const IdList& tail = toTop ? rest : moved;
    order_.insert(order_.end(), tail.begin(), tail.end());
    std::vector<int> now(moved.size());
    for (size_t i = 0; i < now.size(); ++i) now[i] = static_cast<int>(first + i);
    FinishRowMove(now);
}

void OutputOrderDialog::MoveUp() {
    std::vector<int> rows = SelectedRows(orderList_);
    if (rows.empty()) return;
    // From the top down, so a block moves as a whole: rows 1 and 2 of A, B, C give first B, A, C
    // and then B, C, A, with rows 0 and 1 selected.
    for (int& row : rows) {
        // Only the first selected row can be row 0; if it is, none of the rows moves.
        if (row == 0) break;
        std::swap(order_[static_cast<size_t>(row)], order_[static_cast<size_t>(row - 1)]);
        --row;
    }
    FinishRowMove(rows);
}

void OutputOrderDialog::MoveDown() {
    std::vector<int> rows = SelectedRows(orderList_);
    if (rows.empty()) return;
    const int last = static_cast<int>(order_.size()) - 1;
    // From the bottom up; the other way round, the upper of two adjoining rows would swap with its
    // selected neighbour and be carried down twice.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // If the lowest selected row is already last, the whole selection stays where it is.
        if (*row == last) break;
        std::swap(order_[static_cast<size_t>(*row)], order_[static_cast<size_t>(*row + 1)]);
        ++*row;
    }
    FinishRowMove(rows);
}

void OutputOrderDialog::FinishRowMove(const std::vector<int>& selectedRows) {
    ApplyOrder();
    listsFilled_ = false;
    ReloadModels();
    // The reset has dropped the selected rows, so they are set at their new places. The same
    // objects stay selected, so the drawing's selection needs no update.
    SelectRows(orderList_, selectedRows);
    listsFilled_ = true;
    FireModified();
}

void OutputOrderDialog::Reverse() {
    // Reversing works on the placed ids of one layer, so it does nothing without a current layer.
    if (order_.empty() || !currentLayer_) return;
    std::reverse(order_.begin(), order_.end());
    // RefillRows finds the rows by the ids selected in the drawing, so the highlight follows the
    // objects to their reversed places.
    RefillRows();
    ApplyOrder();
    FireModified();
}

}  // namespace kestrix
