/*
 * Runs the window that lists the edited curve's points in a table, keeps its selection in step
 * with the node tool, and lets a coordinate be typed or the curve reversed. UpdateNodeList, on the
 * tool's side, creates the window and attaches the entity; FillList then reads the points and
 * selects the rows of the tool's nodes, while a selection made in the table goes back through
 * SyncSelectionToTool. Rows are not node numbers, so NodesToRows and RowsToNodes convert between
 * them, for a composite with the member tables that FillList built last. Edits work on a clone and
 * reach the entity through CommitChange.
 */
#include "commands/edit/nodes/NodeListDialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <functional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "commands/edit/nodes/NodeDeletion.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/KeyState.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kNodeListIdColumn = 0;
constexpr int kNodeListXColumn = 1;
constexpr int kNodeListDecimals = 4;
// Column widths in pixels: ID, X, Y.
constexpr int kNodeListColumnWidths[] = {50, 80, 80};
// Indexed by the column numbers above, so the order must match. The count of three is also written
// out in columnCount, headerData, SelectRows and the width loop; a new column has to change them
// all.
constexpr const char* kNodeListColumnTitles[] = {"ID", "X", "Y"};

// The rows of the curve: its joined node list.
std::vector<ge::Point2d> ListedPoints(IUxGeEntity2d* geometry) {
    switch (KindOf(geometry)) {
    case UxCompositeCurve2dType:
        return PointsOf(CollectCurvePointsJoined(As<IUxGeCompositeCurve2d>(geometry).Get()).Get());
    case UxPolyline2dType:
        return PolylinePoints(As<IUxGePolyline2d>(geometry).Get());
    default:
        // Any other kind is listed by its snap points if it is a curve at all; otherwise the list
        // is empty.
        if (const auto curve = com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>())
            return PointsOf(CurveSnapPoints(curve.Get()).Get());
        return {};
    }
}

// How many rows a member gives before joints are shared.
int MemberPointCount(IUxGeCurve2d* member) {
    // Lines and arcs have fixed counts; the rest are counted by building their list, so a nested
    // composite counts its own joints once. A kind not named here gives 0 and takes up no row.
    switch (KindOf(member)) {
    case UxLine2dType:
    case UxEllipArc2dType:
        return 2;
    case UxCircArc2dType:
        return 3;
    case UxPolyline2dType:
    case UxBezierCurve2dType:
    case UxCompositeCurve2dType:
        return static_cast<int>(ListedPoints(As<IUxGeEntity2d>(member).Get()).size());
    default:
        return 0;
    }
}

// Whether node n is the member's last, whose joint with the next member follows it.
bool IsLastNode(IUxGeCurve2d* member, int32_t n) {
    // n is a node number, not a row: a Bezier with 7 control points lists 3 rows, and its last
    // node is 6, which passes n >= 7 - 1.
    LONG count = 0;
    switch (KindOf(member)) {
    case UxLine2dType:
        return n > 0;
    case UxPolyline2dType:
        Call(As<IUxGePolyline2d>(member), &IUxGePolyline2d::numFitPoints, &count);
        return n >= count - 1;
    case UxBezierCurve2dType:
        Call(As<IUxGeBezier>(member), &IUxGeBezier::GetCount, &count);
        return n >= count - 1;
    case UxCircArc2dType:
        return n > 1;
    default:
        return false;
    }
}

// The coordinate of node n of the curve (x for the X column, else y) set to the value.
void SetNodeCoordinate(IUxGeEntity2d* curve, int32_t n, int column, double value) {
    ge::Point2d point;
    // The point is read first so that the other coordinate keeps its value when the whole point is
    // written back.
    GetCurveNodePoint(curve, n, &point.x, &point.y);
    (column == kNodeListXColumn ? point.x : point.y) = value;
    SetCurveNodePoint(curve, n, point);
}

// Moves one end of member k: its last node, or node 0. ApplyCellEdit uses it to keep a neighbour's
// end on a joint that has just moved.
void SetMemberNodeCoordinate(IUxGeCompositeCurve2d* composite, LONG k, bool last, int column, double value) {
    const auto member = QueryCore<IUxGeEntity2d>(Member(composite, k));
    SetNodeCoordinate(member.Get(), last ? LastNodeIndex(member.Get()) : 0, column, value);
}

// Window handlers run inside Qt's event loop, which no error may cross: a failing core call ends the
// handler with nothing more done (the change is recorded before the entity gets it).
void RunNodeListHandler(const std::function<void()>& handler) {
    com::GuardCall([&] {
        handler();
        return S_OK;
    });
}

}  // namespace

// ---- The model -----------------------------------------------------------------------------------

void NodeListModel::SetPoints(std::vector<ge::Point2d> points) {
    if (points.size() == points_.size()) {
        // The same rows: the view keeps its selection and scroll position.
        points_ = std::move(points);
        // An empty table has no cell to name as a corner, so the signal is sent only when there
        // are rows.
        if (!points_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // A different number of rows resets the model, which drops the view's selection; FillList
    // selects the rows again afterwards.
    beginResetModel();
    points_ = std::move(points);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int NodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(points_.size());
}

int NodeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// The ID is the row number counted from 0, not the node number: the third anchor of a Bezier shows
// 2 although it is control point 6. An editor opens with the same four-decimal text that is
// displayed.
QVariant NodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const ge::Point2d point = points_[static_cast<size_t>(index.row())];
    if (index.column() == kNodeListIdColumn) return QString::number(index.row());
    return QString::fromStdString(
        shell::FormatFixed(index.column() == kNodeListXColumn ? point.x : point.y, kNodeListDecimals));
}

QVariant NodeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check also guards the lookup in the title array.
    if (orientation != Qt::Horizontal || section < 0 || section >= 3) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kNodeListColumnTitles[section]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags NodeListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The ID follows from the row's place, so only X and Y can be edited; setData refuses the ID
    // column as well.
    if (index.isValid() && index.column() != kNodeListIdColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

// Nothing is stored here. The text goes to ApplyCellEdit, which on success hands the new points to
// SetPoints, and that emits dataChanged; the false returned means only that this call did not set
// the value itself.
bool NodeListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == kNodeListIdColumn) return false;
    // The window changes the curve and gives the rows their new values.
    if (edit_) edit_(index.row(), index.column(), value.toString());
    return false;
}

// ---- The window ----------------------------------------------------------------------------------

NodeListDialog::NodeListDialog(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

NodeListDialog::~NodeListDialog() = default;

bool NodeListDialog::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        g_ResourceManager->LocalizeControl(this, kTemplate, kReverseButton);
    }
    // The dialog is the model's parent and so deletes it. The callback goes through
    // RunNodeListHandler because Qt calls setData from its event loop.
    model_ = new NodeListModel(
        [this](int row, int column, const QString& text) {
            RunNodeListHandler([&] { ApplyCellEdit(row, column, text); });
        },
        this);
    list_ = qobject_cast<QTableView*>(GetDlgItem(kList));
    if (list_) {
        list_->setModel(model_);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setEditTriggers(QAbstractItemView::DoubleClicked);
        list_->verticalHeader()->hide();
        list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
        for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, kNodeListColumnWidths[column]);
        list_->installEventFilter(this);
        // setModel gives the view a new selection model, so this connection has to come after it.
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { RunNodeListHandler([this] { SyncSelectionToTool(); }); });
    }
    if (auto* reverse = qobject_cast<QPushButton*>(GetDlgItem(kReverseButton))) {
        // An auto-default button in a Qt dialog can be pressed by Enter, which would reverse the
        // curve when the user only meant to finish typing.
        reverse->setAutoDefault(false);
        connect(reverse, &QPushButton::clicked, this, [this] { RunNodeListHandler([this] { OnReverse(); }); });
    }
    entity_ = nullptr;
    sync_ = true;
    return true;
}

// The tool and entity are set before FillList, which reads the geometry from one and the selected
// nodes from the other. A null entity empties the table.
void NodeListDialog::Attach(EditCurveCmd* tool, IZvApplication* app, com::ComPtr<IUxDbEntity> entity) {
    tool_ = tool;
    app_ = com::ComPtr<IZvApplication>(app);
    entity_ = std::move(entity);
    FillList();
}

// The rows stay as they are, but with no entity and no tool the handlers for selection, cell
// edits, Delete and Reverse return without doing anything.
void NodeListDialog::DetachEntity() {
    tool_ = nullptr;
    entity_ = nullptr;
}

bool NodeListDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = ui::VirtualKeyFromQtKey(static_cast<QKeyEvent*>(event)->key());
        // These three keys are taken from the table: Delete has to reach the tool, and the arrows
        // move from the selected rows, not from the view's current cell. Returning true keeps the
        // view from handling them too.
        if (key == VK_DELETE || key == VK_UP || key == VK_DOWN) {
            RunNodeListHandler([&] { OnListKeyDown(key); });
            return true;
        }
    }
    return shell::TemplateDialog::eventFilter(watched, event);
}

// Gives null when there is no entity, when it is not a geometry entity, or when it is a single
// point, which has no nodes to list. Callers that change the result clone it first.
com::ComPtr<IUxGeEntity2d> NodeListDialog::Geometry() const {
    if (!entity_) return nullptr;
    UXDBTYPE type{};
    Call(entity_, &IUxDbEntity::get_type, &type);
    if (type != UxDbGeometryType) return nullptr;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity_, &IUxDbEntity::get_Geometry, geometry.Put());
    if (!geometry || KindOf(geometry.Get()) == UxPointEnt2dType) return nullptr;
    return geometry;
}

bool NodeListDialog::EntityMayChange() const {
    if (!entity_ || !app_) return false;
    // The id stays -1 unless the table finds the entity, so one that is not in the shape table
    // cannot be changed, nor can one on a locked layer.
    LONG id = -1;
    Call(ShapeTableOf(app_.Get()), &IUxDbObjectTable::FindId, entity_.Get(), &id);
    return id >= 0 && !HasObjectOnLockedLayer(app_.Get(), {id});
}

void NodeListDialog::FillList() {
    if (!model_) return;
    const auto geometry = Geometry();
    if (!geometry) {
        // An attached entity without usable geometry leaves the old rows standing; only a missing
        // entity clears them.
        if (!entity_) model_->SetPoints({});
        return;
    }
    kind_ = KindOf(geometry.Get());
    // These four lists run in parallel, one entry per member, and are filled only for a composite.
    // For other kinds they stay empty, and RowsToNodes then returns nothing.
    memberStart_.clear();
    memberRows_.clear();
    memberLast_.clear();
    memberKinds_.clear();
    if (kind_ == UxCompositeCurve2dType) {
        int rows = 0;
        const auto members = Members(As<IUxGeCompositeCurve2d>(geometry.Get()).Get());
        for (size_t k = 0; k < members.size(); ++k) {
            const int count = MemberPointCount(members[k].Get());
            // Every member after the first shares its node 0 with the row before.
            const int shared = k > 0 && count > 0 ? 1 : 0;
            // A line (2 points), an arc (3) and a Bezier with 3 anchors start at rows 0, 1 and 3
            // and end at rows 1, 3 and 5, six rows in all. An empty member after another gets the
            // same last row as the one before it, so memberLast_ stays sorted for the search in
            // RowsToNodes.
            memberStart_.push_back(rows - shared);
            memberRows_.push_back(count);
            memberLast_.push_back(rows - shared + count - 1);
            memberKinds_.push_back(KindOf(members[k].Get()));
            rows += count - shared;
        }
    }
    model_->SetPoints(ListedPoints(geometry.Get()));
    // This selection comes from the tool and must not be sent back. The way back would lose nodes
    // without a row, such as a Bezier's control points 1 and 2.
    sync_ = false;
    SelectRows(NodesToRows());
    sync_ = true;
}

std::vector<int> NodeListDialog::SelectedRows() const {
    std::vector<int> rows;
    if (!list_) return rows;
    for (const QItemSelectionRange& range : list_->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
    // Ranges come in no fixed order and may overlap in rows. Callers need ascending, unique rows:
    // they take front and back as the outermost ones, and RowsToNodes groups neighbours by member.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Replaces the whole selection. Rows outside the table are dropped, so the -1 that NodesToRows
// gives for an arc without a pick selects nothing, and an empty list clears the selection.
void NodeListDialog::SelectRows(const std::vector<int>& wanted) {
    if (!list_) return;
    std::vector<int> rows;
    const int count = model_->rowCount();
    for (int row : wanted)
        if (row >= 0 && row < count) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One range per run of neighbouring rows: every other vertex of a long polyline still selects
    // in one step.
    QItemSelection selection;
    // Rows 2, 3, 4 and 7 become two ranges, 2 to 4 and 7 to 7, each spanning columns 0 to 2.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model_->index(rows[i], 0), model_->index(rows[j], 2));
        i = j + 1;
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The current cell moves along with NoUpdate, so setting it leaves the selection just made alone.
void NodeListDialog::SelectOneRow(int row) {
    SelectRows({row});
    if (list_ && row >= 0 && row < model_->rowCount())
        list_->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
}

std::vector<int> NodeListDialog::NodesToRows() const {
    std::vector<int> rows;
    if (!tool_) return rows;
    switch (kind_) {
    case UxCompositeCurve2dType:
        // In a Bezier member starting at row 3, node 6 gives row 3 + 6 / 3 = 5, while node 4 is a
        // handle and has no row. A joint recorded under both its members gives the same row twice,
        // which SelectRows reduces to one.
        for (const KeyedPointList& record : tool_->CompositeSelection()) {
            if (record.key < 0 || static_cast<size_t>(record.key) >= memberStart_.size()) continue;
            const auto k = static_cast<size_t>(record.key);
            // A Bezier member's rows are its anchors.
            const int32_t step = memberKinds_[k] == UxBezierCurve2dType ? 3 : 1;
            for (int32_t n : record.items)
                if (n % step == 0 && n / step < memberRows_[k]) rows.push_back(memberStart_[k] + n / step);
        }
        break;
    case UxCircArc2dType:
        // An arc's pick counts from 1, with 0 for none, while rows count from 0.
        rows.push_back(tool_->PickedIndex() - 1);
        break;
    case UxBezierCurve2dType:
        for (LONG n : tool_->SelectedNodes())
            if (n % 3 == 0) rows.push_back(static_cast<int>(n / 3));
        break;
    default:
        for (LONG n : tool_->SelectedNodes()) rows.push_back(static_cast<int>(n));
        break;
    }
    return rows;
}

// Rows must come in ascending order, since a new record starts whenever the member changes. With
// last rows 1, 3 and 5, row 3 is node 2 of member 1, and row 4 of a Bezier starting at row 3 is
// node (4 - 3) * 3 = 3 of member 2. Rows past the last member are skipped.
NodeSelection NodeListDialog::RowsToNodes(const std::vector<int>& rows) const {
    NodeSelection records;
    for (int row : rows) {
        // The first member whose rows reach this one: a joint row belongs to the member before.
        auto k =
            static_cast<size_t>(std::lower_bound(memberLast_.begin(), memberLast_.end(), row) - memberLast_.begin());
        while (k < memberLast_.size() && memberRows_[k] == 0) ++k;
        if (k == memberLast_.size()) continue;
        const int32_t step = memberKinds_[k] == UxBezierCurve2dType ? 3 : 1;
        if (records.empty() || records.back().key != static_cast<int32_t>(k))
            records.push_back({static_cast<int32_t>(k), {}});
        records.back().items.push_back((row - memberStart_[k]) * step);
    }
    return records;
}

void NodeListDialog::SyncSelectionToTool() {
    // sync_ is off while FillList or the arc case below selects rows, so those changes do not come
    // back here.
    if (!sync_ || !entity_ || !tool_) return;
    const auto geometry = Geometry();
    if (!geometry) return;
    std::vector<int> rows = SelectedRows();
    switch (kind_) {
    case UxCircArc2dType:
        tool_->SetPickedIndex(rows.empty() ? 0 : rows.front() + 1);
        if (rows.size() > 1) {
            // An arc has one pick: only the first selected row stays.
            sync_ = false;
            SelectOneRow(rows.front());
            sync_ = true;
        }
        break;
    case UxLine2dType:
    case UxPolyline2dType:
    case UxBezierCurve2dType: {
        const LONG step = kind_ == UxBezierCurve2dType ? 3 : 1;
        std::vector<LONG> nodes;
        nodes.reserve(rows.size());
        // Rows 0 and 2 of a Bezier become control points 0 and 6; on a line or polyline, row and
        // node number are the same.
        for (int row : rows) nodes.push_back(row * step);
        tool_->SetSelectedNodes(std::move(nodes));
        break;
    }
    case UxCompositeCurve2dType: {
        const auto composite = As<IUxGeCompositeCurve2d>(geometry.Get());
        NodeSelection records = RowsToNodes(rows);
        // RowsToNodes names a joint only under the earlier member, so the records pass through
        // CompleteJointNodes before the tool gets them.
        if (!IsClosedThreePointPath(composite.Get())) CompleteJointNodes(composite.Get(), &records);
        tool_->SetCompositeSelection(std::move(records));
        break;
    }
    default:
        break;
    }
    RepaintTool();
}

void NodeListDialog::RepaintTool() {
    if (tool_) tool_->RepaintNodes();
}

void NodeListDialog::OnListKeyDown(int virtualKey) {
    if (!list_) return;
    const std::vector<int> rows = SelectedRows();
    const int count = model_->rowCount();
    int target = -1;
    switch (virtualKey) {
    case VK_DELETE: {
        if (rows.empty() || !tool_) return;
        tool_->OnKeyDown(VK_DELETE, 0);
        // The tool refills this list through UpdateNodeList while it handles the key, so the row
        // count is read again, while rows still holds the selection from before.
        const int left = model_->rowCount();
        const int first = rows.front();
        // The row that moved up into the first deleted place is selected. If rows 3 and 4 of five
        // go, three are left and 3 is past the end, so row 2 is taken.
        target = first < left ? first : first - 1;
        if (target < 0 || target >= left) return;
        SelectOneRow(target);
        // The row keeps a few rows above it in sight.
        list_->scrollTo(model_->index(std::max(target - kRowsAboveAfterDelete, 0), 0),
                        QAbstractItemView::PositionAtTop);
        return;
    }
    case VK_UP:
        if (count == 0) return;
        // With rows 2 and 5 selected, Up goes to row 1 and Down to row 6, leaving a single row
        // selected. The ends do not wrap, and with nothing selected both keys start at row 0.
        target = rows.empty() ? 0 : std::max(rows.front() - 1, 0);
        break;
    case VK_DOWN:
        if (count == 0) return;
        target = rows.empty() ? 0 : std::min(rows.back() + 1, count - 1);
        break;
    default:
        return;
    }
    // sync_ is on here, so the change of selection reaches the tool as a mouse click in the table
    // would.
    SelectOneRow(target);
    list_->scrollTo(model_->index(target, 0));
}

// Each early return leaves the model untouched, so the cell shows its old value again.
void NodeListDialog::ApplyCellEdit(int row, int column, const QString& text) {
    if (!entity_) return;
    const auto value = ReadTypedNumber(text.toStdString());
    if (!value) {
        RefuseNumberField(this, nullptr);
        return;
    }
    if (!EntityMayChange()) return;
    const auto geometry = Geometry();
    if (!geometry) return;
    // The edit is made on a clone because CommitChange needs the geometry both before and after.
    const auto changed = CloneGeometry(geometry.Get());
    switch (kind_) {
    case UxLine2dType:
        SetNodeCoordinate(changed.Get(), row == 0 ? 0 : 1, column, *value);
        break;
    case UxPolyline2dType:
    case UxCircArc2dType:
        SetNodeCoordinate(changed.Get(), row, column, *value);
        break;
    case UxBezierCurve2dType:
        SetNodeCoordinate(changed.Get(), 3 * row, column, *value);
        break;
    case UxCompositeCurve2dType: {
        const auto composite = As<IUxGeCompositeCurve2d>(changed.Get());
        VARIANT_BOOL closedFlag = VARIANT_FALSE;
        Call(As<IUxGeCurve2d>(changed.Get()), &IUxGeCurve2d::isClosed, nullptr, &closedFlag);
        const bool closed = closedFlag != VARIANT_FALSE;
        // A single row gives at most one record with one node, so the front elements below are the
        // whole answer.
        const NodeSelection nodes = RowsToNodes({row});
        if (nodes.empty()) return;
        const LONG k = nodes.front().key, members = MemberCount(composite.Get());
        const auto member = Member(composite.Get(), k);
        const int32_t n = nodes.front().items.front();
        SetNodeCoordinate(QueryCore<IUxGeEntity2d>(member).Get(), n, column, *value);
        // The joint follows: the neighbour's node on the same point moves with it.
        if (IsLastNode(member.Get(), n)) {
            // At the end of the last member there is a neighbour only if the path is closed, and
            // then it is the start of member 0.
            if (k + 1 < members)
                SetMemberNodeCoordinate(composite.Get(), k + 1, false, column, *value);
            else if (closed)
                SetMemberNodeCoordinate(composite.Get(), 0, false, column, *value);
        }
        // RowsToNodes gives a joint to the earlier member, so node 0 is normally the very start of
        // the path; on a closed path the end of the last member moves with it.
        if (n == 0) {
            if (k > 0)
                SetMemberNodeCoordinate(composite.Get(), k - 1, true, column, *value);
            else if (closed)
                SetMemberNodeCoordinate(composite.Get(), members - 1, true, column, *value);
        }
        break;
    }
    default:
        return;
    }
    // Committing comes before the rows are updated, so a failing core call leaves the table with
    // its old values.
    CommitChange(geometry.Get(), changed.Get());
    model_->SetPoints(ListedPoints(changed.Get()));
}

void NodeListDialog::OnReverse() {
    if (!entity_ || !EntityMayChange()) return;
    const auto geometry = Geometry();
    if (!geometry) return;
    const auto reversed = CloneGeometry(geometry.Get());
    Call(As<IUxGeCurve2d>(reversed.Get()), &IUxGeCurve2d::reverseParam);
    CommitChange(geometry.Get(), reversed.Get());
    // Reversing renumbers the nodes: node 1 of a five-point polyline becomes node 3. The tool's
    // state is therefore reset before the list is filled again from it.
    if (tool_) {
        tool_->ResetEditState();
        tool_->UpdateNodeList(0, 0, 0);
    }
}

void NodeListDialog::CommitChange(IUxGeEntity2d* before, IUxGeEntity2d* after) {
    // The old bound is taken before the change is recorded, and the refresh covers both bounds so
    // that the curve's former outline is redrawn too.
    const NodeBound bound = EditBoundOf(before);
    RecordEntityGeometryChange(app_.Get(), QueryCore<IUxDbGraphics>(entity_).Get(), before, after);
    RefreshDrawingBounds(app_.Get(), bound.United(EditBoundOf(after)));
    RepaintTool();
}

// ---- The tool's side -----------------------------------------------------------------------------

void EditCurveCmd::UpdateNodeList(LONG create, LONG show, LONG detach) {
    // Without a window, only create makes one; otherwise the call does nothing. Any call with a
    // window refills the list, show also brings it up centred, and detach attaches no entity,
    // which empties the table.
    if (!application_) return;
    if (!nodeWindow_) {
        if (!create) return;
        auto window = std::make_unique<NodeListDialog>(ViewWidgetOf(App()));
        if (!window->Create()) return;
        // Until this release a failed Create deletes the window on return; afterwards it lives on
        // beyond this call.
        nodeWindow_ = window.release();
        nodeWindow_->show();
        nodeWindow_->CenterWindow();
    }
    com::ComPtr<IUxDbEntity> entity;
    if (!detach) {
        // Meeting another entity starts from idle now, not at the list's first selection change.
        if (IsNodeEditable()) GetEditedGeometry();
        if (const auto graphics = GetEditedGraphics()) entity = graphics.As<IUxDbEntity>();
    }
    nodeWindow_->Attach(this, App(), entity);
    if (show) {
        nodeWindow_->show();
        nodeWindow_->CenterWindow();
    }
}

NodeListDialog* EditCurveCmd::NodeWindow() const { return nodeWindow_.data(); }

void EditCurveCmd::RepaintNodes() {
    RepaintTool();
    // The geometry is dereferenced, so it is asked for only while the nodes can be edited.
    if (IsNodeEditable()) RefreshBounds(EditBoundOf(GetEditedGeometry().Get()), NodeBound{});
}

}  // namespace kestrix
