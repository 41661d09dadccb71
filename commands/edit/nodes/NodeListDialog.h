#pragma once
// The node tool's node list window (template 184, modeless): one row per node of the edited curve,
// "ID" (the row number) and the node's X and Y with four decimals. Its rows are the joined node
// list of the curve (CollectCurvePointsJoined; a plain curve as the one member of a composite):
// polyline vertices, line ends, arc start, middle and end, elliptical-arc ends, Bezier anchors; a
// composite's members in order with each joint once.
//
// Row r stands for node r of a line or polyline, control point 3r of a Bezier chain, pick r + 1 of
// a circular arc, and for a composite the r-th node of its members in order, each member after the
// first without its node 0 (the joint belongs to the member before).
//
// Selecting rows selects the nodes in the tool while the sync flag is set (the list's own refills
// clear it). The X and Y cells are edited in place (double click): the node moves to the typed
// value as one undoable change; a joint of a composite moves in both members, and on a closed
// composite row 0 and the last row stay together. Delete deletes the selected nodes through the
// tool; Up and Down walk the rows; "Reverse" turns the curve round as one undoable change. Text
// that is no number, and a layer locked meanwhile, change nothing.
//
// Rows are served by a model that formats only the rows shown, so a curve of many thousand nodes
// costs one read of its nodes per refill, not a row each.
#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

#include "commands/base/library/KestrixInterfaces.h"
#include "commands/edit/nodes/CompositeNodes.h"
#include "shell/localisation/TemplateDialog.h"

class QTableView;

namespace kestrix {

class EditCurveCmd;

// The rows: node numbers and their coordinates, formatted when shown.
class NodeListModel final : public QAbstractTableModel {
public:
    using Edit = std::function<void(int row, int column, const QString& text)>;
    explicit NodeListModel(Edit edit, QObject* parent) : QAbstractTableModel(parent), edit_(std::move(edit)) {}

    void SetPoints(std::vector<ge::Point2d> points);
    const std::vector<ge::Point2d>& Points() const { return points_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of a cell goes to the window, which changes the curve and refreshes the rows.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    Edit edit_;
    std::vector<ge::Point2d> points_;
};

class NodeListDialog final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 184;
    static constexpr int kList = 358;
    static constexpr int kReverseButton = 382;
    // The Delete key leaves the row it selects this many rows below the top.
    static constexpr int kRowsAboveAfterDelete = 12;

    explicit NodeListDialog(QWidget* parent);
    ~NodeListDialog() override;

    // The tool and the entity whose nodes are listed; a null entity empties the list.
    void Attach(EditCurveCmd* tool, IZvApplication* app, com::ComPtr<IUxDbEntity> entity);
    // Forgets the tool and releases the entity (the tool is going away).
    void DetachEntity();
    // Reads the nodes again and selects the rows of the tool's selection, with the sync flag clear.
    void FillList();

    // The handlers.
    void SyncSelectionToTool();
    void OnListKeyDown(int virtualKey);
    void ApplyCellEdit(int row, int column, const QString& text);
    void OnReverse();

    QTableView* List() const { return list_; }
    NodeListModel* Model() const { return model_; }
    // The selected rows, ascending.
    std::vector<int> SelectedRows() const;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which node of the edited curve a row stands for, and back (RowsToNodes, NodesToRows).
    NodeSelection RowsToNodes(const std::vector<int>& rows) const;
    std::vector<int> NodesToRows() const;
    void SelectRows(const std::vector<int>& rows);
    void SelectOneRow(int row);
    // The edited geometry of the attached entity; null without one or for a kind with no nodes.
    com::ComPtr<IUxGeEntity2d> Geometry() const;
    // Whether the attached entity may change: it exists on an unlocked layer.
    bool EntityMayChange() const;
    // Records the entity's change from `before` to `after` and repaints.
    void CommitChange(IUxGeEntity2d* before, IUxGeEntity2d* after);
    void RepaintTool();

    QTableView* list_ = nullptr;
    NodeListModel* model_ = nullptr;
    EditCurveCmd* tool_ = nullptr;
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxDbEntity> entity_;
    bool sync_ = true;
    // For a composite: the row of each member's node 0, its number of rows, its last row and kind.
    std::vector<int> memberStart_;
    std::vector<int> memberRows_;
    std::vector<int> memberLast_;
    std::vector<UXGEOTYPE> memberKinds_;
    UXGEOTYPE kind_ = UxPointEnt2dType;
};

}  // namespace kestrix
