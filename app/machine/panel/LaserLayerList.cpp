// The layer list of the control panel: one row per layer of the work in output order, its process
// type, speed, power, output flag and pass count. Every edit is written through to the work's
// settings twin at once; edits that change the output data raise the change level to 2.
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableWidgetItem>

#include <algorithm>
#include <set>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/processes/TechnicsManager.h"
#include "commands/formats/model/ImportModel.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CGridListCtrl.h"
#include "shell/widgets/GridPictures.h"

namespace machine {

namespace {
constexpr int kListLayerColumn = 0, kListModeColumn = 1, kListSpeedColumn = 2, kListPowerColumn = 3,
              kListOutputColumn = 4, kListTimesColumn = 5;
constexpr const char* kLayerWorkTimesKey = "TechnicsWorkTimes";
constexpr const char* kDefaultTechnics = "TECHNICS_ORVANE";

// Text of nothing but blanks has to leave early, because substr with npos as its start would
// throw. Otherwise the inner blanks stay: " Cut \r\n" has its first letter at 1 and its last at 3,
// so 3 - 1 + 1 = 3 characters are kept.
std::string TrimmedName(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Values are filed under a section made from the layer's identifier, not from its row, so a row's
// position plays no part in where they are kept. The fallback stands in for a key that was not
// written yet.
std::string LayerValue(const technics::MachinePlanning& data, std::int32_t layer, std::string_view key,
                       const char* fallback) {
    return shell::ReadIniString(data.GetSettingsFileName(), technics::LayerSectionOf(layer), key, fallback);
}
void WriteLayerValue(const technics::MachinePlanning& data, std::int32_t layer, std::string_view key,
                     const std::string& value) {
    shell::WriteIniString(data.GetSettingsFileName(), technics::LayerSectionOf(layer), key, value);
}

// The columns share the list's width so that none (the last is "Times") waits behind a horizontal
// scroll bar. Each wants room for its title and its widest cell (a choice cell for the widest of
// its choices and its arrow); what is left over is shared in proportion. A list too narrow for
// that gives every title its room first and the cells what remains, in proportion to what they
// lack; only titles wider than the list make it scroll. Refitted whenever the list's visible
// width changes (the panel resized, the vertical scroll bar come or gone).
class LayerColumnFitter : public QObject {
public:
    static constexpr const char* kName = "layerColumnFitter";

    // The list is the parent and deletes the fitter, so the reference kept here cannot outlive it.
    // The filter sits on the viewport, not on the list, because the viewport is what narrows when
    // the vertical scroll bar appears.
    explicit LayerColumnFitter(shell::CGridListCtrl& list) : QObject(&list), list_(list) {
        setObjectName(kName);
        list.viewport()->installEventFilter(this);
    }
    // Finds the list's fitter by object name or makes it on first use. A new one at each refresh
    // would pile up event filters that all fit the same columns.
    static LayerColumnFitter& Of(shell::CGridListCtrl& list) {
        if (auto* fitter = static_cast<LayerColumnFitter*>(list.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)))
            return *fitter;
        return *new LayerColumnFitter(list);
    }

    // The choices are kept because a later resize refits the columns without being handed them
    // again.
    void Fit(const std::vector<std::string>& choices) {
        choices_ = choices;
        Fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == list_.viewport()) Fit();
        // False lets the viewport go on to handle its own resize.
        return false;
    }

private:
    struct Wish {
        int title = 0;  // room for the title
        int whole = 0;  // room for the title and every cell
    };
    // Titles are measured in the header's font and cells in the list's font, since the two may
    // differ. The whole starts at the title's width and only grows, so it is never less than the
    // title; Fit relies on that when it subtracts the two.
    Wish WishOf(int column) const {
        const int margins =
            2 * list_.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list_.horizontalHeader()) + kCellPadding;
        const QFontMetrics metrics(list_.font());
        const QTableWidgetItem* title = list_.horizontalHeaderItem(column);
        Wish wish;
        wish.title = (title ? list_.horizontalHeader()->fontMetrics().horizontalAdvance(title->text()) : 0) + margins;
        wish.whole = wish.title;
        for (int row = 0; row < list_.rowCount(); ++row) {
            int cell = metrics.horizontalAdvance(QString::fromStdString(list_.GetCellText(row, column)));
            // A choice cell is measured by its widest choice, not by the one it shows, so that
            // picking another choice needs no refit.
            if (list_.GetCellKind(row, column) == shell::CGridListCtrl::kChoiceCell) {
                for (const std::string& choice : choices_)
                    cell = std::max(cell, metrics.horizontalAdvance(QString::fromStdString(choice)));
                cell += shell::GridPicture(kArrowPicture).width();
            }
            wish.whole = std::max(wish.whole, cell + margins);
        }
        return wish;
    }
    void Fit() {
        const int columns = list_.columnCount();
        if (columns == 0) return;
        std::vector<Wish> wishes;
        int titles = 0, wholes = 0;
        for (int column = 0; column < columns; ++column) {
            wishes.push_back(WishOf(column));
            titles += wishes.back().title;
            wholes += wishes.back().whole;
        }
        const int room = list_.viewport()->width();
        int given = 0;
        for (int column = 0; column < columns; ++column) {
            const Wish& wish = wishes[static_cast<std::size_t>(column)];
            const bool last = column + 1 == columns;
            int width = 0;
            // With wholes of 60 and 40 and a room of 130, the spare 30 gives the first column 60 +
            // 30 * 60 / 100 = 78, and the last one takes the remaining 52.
            if (room >= wholes) {
                width = wish.whole + (room - wholes) * wish.whole / wholes;
            } else if (room >= titles) {
                // In this branch titles <= room < wholes. With titles of 30 and 20, wholes of 60
                // and 40 and a room of 80, the first column gets 30 + 30 * 30 / 50 = 48 and the
                // last one 32.
                width = wish.title + (room - titles) * (wish.whole - wish.title) / std::max(1, wholes - titles);
            } else {
                width = wish.title;
            }
            // The last column takes what rounding left, so the columns end at the list's edge.
            if (last && room >= titles) width = room - given;
            given += width;
            list_.setColumnWidth(column, width);
        }
    }

    // The drop-down arrow a choice cell draws at its right; every arrow picture is as wide.
    static constexpr int kArrowPicture = 8008;
    static constexpr int kCellPadding = 4;
    shell::CGridListCtrl& list_;
    std::vector<std::string> choices_;
};

}  // namespace

// The edit handlers call this first and then use DataApp() and LayerList() without testing them
// again. While the panel is busy an edit is dropped without a message.
bool CDialogBarLaserLayerMgrFrom::ListMayChange() const { return !Busy() && DataApp() && LayerList(); }

// The selection model gives no promise of row order, so the rows are sorted. Callers that act on
// one layer take back(), the selected row furthest down, and MoveSelectedRows depends on the
// ascending order.
std::vector<int> CDialogBarLaserLayerMgrFrom::SelectedRows() const {
    std::vector<int> rows;
    if (shell::CGridListCtrl* list = LayerList())
        for (const QModelIndex& index : list->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDialogBarLaserLayerMgrFrom::SelectRows(const std::vector<int>& rows) {
    shell::CGridListCtrl* list = LayerList();
    if (!list) return;
    list->clearSelection();
    // Select adds to the selection, so the rows of earlier turns stay selected.
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Row i of the list stands for identifiers[i]. A row outside the work gives -1, which the callers
// take as a refusal. The data side must exist, as it is not tested here.
std::int32_t CDialogBarLaserLayerMgrFrom::LayerOfRow(int row) const {
    const technics::MachinePlanning* data = DataApp();
    const auto& layers = data->WorkData().identifiers;
    return row >= 0 && static_cast<std::size_t>(row) < layers.size() ? layers[static_cast<std::size_t>(row)] : -1;
}

std::vector<std::string> CDialogBarLaserLayerMgrFrom::TechnicsChoices() const {
    std::vector<std::string> choices;
    for (const auto& technics : DataApp()->Technics().GetTechnics()) choices.push_back(TrimmedName(technics->caption));
    return choices;
}

// Compares trimmed captions without regard to case, so a cell text still matches after
// TechnicsChoices trimmed it. The first match wins, and null means that no process type has this
// caption. The manager keeps ownership of the result.
technics::Technics* CDialogBarLaserLayerMgrFrom::TechnicsNamed(const std::string& name) const {
    const QString wanted = QString::fromStdString(TrimmedName(name));
    for (const auto& technics : DataApp()->Technics().GetTechnics())
        if (QString::fromStdString(TrimmedName(technics->caption)).compare(wanted, Qt::CaseInsensitive) == 0)
            return technics.get();
    return nullptr;
}

void CDialogBarLaserLayerMgrFrom::FillLayerRow(int row, std::int32_t layer, const std::vector<std::string>& choices) {
    technics::MachinePlanning& data = *DataApp();
    shell::CGridListCtrl& list = *LayerList();
    // The layer's identifier is itself the colour, so it paints the first cell as it is.
    list.SetCellColor(row, kListLayerColumn, static_cast<std::uint32_t>(layer));
    std::vector<std::string> values;
    data.Technics().GetLayerSettings(layer, values);
    // The settings come in a fixed order: output flag, process type, speed, power. Padding to four
    // keeps the reads below in range when fewer came back; the missing ones show as empty cells,
    // and an empty flag as unchecked.
    values.resize(std::max<std::size_t>(values.size(), 4));
    list.SetCellCheck(row, kListOutputColumn, values[0] == "1" ? 1 : 0);
    list.SetCellChoice(row, kListModeColumn, choices, TrimmedName(values[1]));
    list.SetCellText(row, kListSpeedColumn, values[2]);
    list.SetCellText(row, kListPowerColumn, values[3]);
    list.SetCellEditText(row, kListTimesColumn, LayerValue(data, layer, kLayerWorkTimesKey, "1"));
}

// Rebuilds every row from the work, which also drops the selection; a caller that wants it back
// has to select again afterwards.
void CDialogBarLaserLayerMgrFrom::RefreshLayerList() {
    technics::MachinePlanning* data = DataApp();
    shell::CGridListCtrl* list = LayerList();
    if (!data || !list) return;
    list->DeleteAllRows();
    const std::vector<std::string> choices = TechnicsChoices();
    bool changed = false;
    const auto& layers = data->WorkData().identifiers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int row = list->AddRow(static_cast<int>(i), "");
        if (row < 0) continue;
        FillLayerRow(row, layers[i], choices);
        // The call stands to the right of |= so that it runs for every layer; a short-circuit ||
        // would stop matching after the first change. The drawing is then refreshed once, after
        // the loop.
        if (hideNoOutput_) changed |= MatchLayerVisibility(layers[i], list->GetCellValue(row, kListOutputColumn) == 1);
    }
    // The widths come from the cell texts, so the fit has to wait until the rows are filled.
    LayerColumnFitter::Of(*list).Fit(choices);
    if (changed) RefreshDrawing();
}

void CDialogBarLaserLayerMgrFrom::RefreshDrawing() const {
    if (!g_ZvApplication) return;
    com::ComPtr<IUxView> view;
    if (SUCCEEDED(g_ZvApplication->GetActiveView(view.Put())) && view) view->Refresh();
}

// Returns true only when it switched the layer, so that callers redraw only then. No application,
// no map, no drawing layer of that colour, or a visibility that already agrees all give false.
bool CDialogBarLaserLayerMgrFrom::MatchLayerVisibility(std::int32_t layer, bool output) const {
    if (!g_ZvApplication) return false;
    com::ComPtr<IUxMap> map;
    if (FAILED(g_ZvApplication->GetMap(map.Put())) || !map) return false;
    com::ComPtr<IUxLayer> drawingLayer = orvane::FindNearestColorLayer(map.Get(), static_cast<gdi::COLORREF>(layer));
    if (!drawingLayer) return false;
    // Preset to hidden, so the comparison has a defined value even if the query fails.
    VARIANT_BOOL visible = VARIANT_FALSE;
    drawingLayer->get_Visible(&visible);
    if ((visible != VARIANT_FALSE) == output) return false;
    drawingLayer->put_Visible(output ? VARIANT_TRUE : VARIANT_FALSE);
    return true;
}

void CDialogBarLaserLayerMgrFrom::OnLayerModeChanged(int row, int column) {
    if (!ListMayChange()) return;
    technics::MachinePlanning& data = *DataApp();
    technics::Technics* technics = TechnicsNamed(LayerList()->GetCellText(row, column));
    const std::vector<int> rows = SelectedRows();
    const std::int32_t layer = LayerOfRow(rows.empty() ? row : rows.back());
    if (!technics || layer < 0) return;
    // One process object serves all layers of its type, so it must be bound to this layer before
    // it touches any settings.
    technics->BindLayer(data.GetSettingsFileName(), layer);
    technics->InitLayerSettings();
    MarkLevel(2);
    WriteLayerValue(data, layer, technics::kTechnicsModeKey, technics->code);
    // The chosen code also goes to the program's profile, apart from the work's own settings.
    orvane::WriteProfileString("Technics", "CreateTechnicsCodeDefaultMode", technics->code);
    FillLayerRow(rows.empty() ? row : rows.back(), layer, TechnicsChoices());
}

void CDialogBarLaserLayerMgrFrom::OnLayerTimesChanged(int row, int times) {
    if (!ListMayChange()) return;
    const std::vector<int> rows = SelectedRows();
    const std::int32_t layer = LayerOfRow(rows.empty() ? row : rows.back());
    if (layer < 0) return;
    technics::MachinePlanning& data = *DataApp();
    // The comparison must come before the write, or the stored count would already be the new one.
    // A layer without a stored count counts as 1: entering 1 marks nothing, entering 3 marks level
    // 2.
    if (shell::ParseInt(LayerValue(data, layer, kLayerWorkTimesKey, "1")) != times) MarkLevel(2);
    WriteLayerValue(data, layer, kLayerWorkTimesKey, std::to_string(times));
}

// The toggle brings no row, so the last selected row is the one meant, and without a selection
// nothing happens. No change level is marked here.
void CDialogBarLaserLayerMgrFrom::OnLayerOutputToggled(int state) {
    if (!ListMayChange()) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const std::int32_t layer = LayerOfRow(rows.back());
    if (layer < 0) return;
    WriteLayerValue(*DataApp(), layer, technics::kTechnicsNeedOutputKey, std::to_string(state ? 1 : 0));
    LayerList()->SetCellCheck(rows.back(), kListOutputColumn, state ? 1 : 0);
    // The drawing follows the output flag only while layers without output are being hidden.
    if (hideNoOutput_ && MatchLayerVisibility(layer, state != 0)) RefreshDrawing();
}

void CDialogBarLaserLayerMgrFrom::OnLayerDoubleClick(int row) {
    if (!ListMayChange()) return;
    const std::int32_t layer = LayerOfRow(row);
    technics::Technics* technics = TechnicsNamed(LayerList()->GetCellText(row, kListModeColumn));
    if (!technics || layer < 0) return;
    technics->BindLayer(DataApp()->GetSettingsFileName(), layer);
    const int result = technics->EditModal();
    // The editor's result doubles as the change level: 1 or 2 is marked as it is, and any other
    // result marks nothing. The row is filled again in either case.
    if (result == 1 || result == 2) {
        technics->WriteGlobalSettings();
        MarkLevel(result);
    }
    FillLayerRow(row, layer, TechnicsChoices());
}

// Down walks the selected rows from the last, so that a block of rows moves as one; the list is
// rebuilt once and the moved rows stay selected.
void CDialogBarLaserLayerMgrFrom::MoveSelectedRows(int step) {
    if (!ListMayChange()) return;
    technics::MachinePlanning& data = *DataApp();
    std::vector<int> rows = SelectedRows();
    // With rows 1 and 2 selected, moving down must swap 2 with 3 before 1 with 2. In the other
    // order the layer from row 1 would be carried on to row 3 and the one from row 2 would end up
    // above it.
    if (step > 0) std::reverse(rows.begin(), rows.end());
    const int count = static_cast<int>(data.WorkData().identifiers.size());
    std::set<int> moved;
    std::set<int> stayed;
    bool changed = false;
    for (int row : rows) {
        const int target = row + step;
        // A row at the end, or one held up by a selected row that stayed, stays where it is.
        if (target < 0 || target >= count || stayed.count(target)) {
            stayed.insert(row);
            moved.insert(row);
            continue;
        }
        data.SwapLayers(static_cast<std::size_t>(row), static_cast<std::size_t>(target));
        moved.insert(target);
        changed = true;
    }
    // When every row was held up, the output data is still valid, so no level is marked and the
    // list is left alone.
    if (!changed) return;
    MarkLevel(2);
    RefreshLayerList();
    SelectRows(std::vector<int>(moved.begin(), moved.end()));
}

void CDialogBarLaserLayerMgrFrom::OnLayerUp() { MoveSelectedRows(-1); }
void CDialogBarLaserLayerMgrFrom::OnLayerDown() { MoveSelectedRows(1); }

void CDialogBarLaserLayerMgrFrom::OnApplyToAllLayers() {
    if (!ListMayChange()) return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    technics::MachinePlanning& data = *DataApp();
    const std::int32_t layer = LayerOfRow(rows.back());
    // The process type is looked up by its stored code, not by the caption in the cell, and a
    // layer without one falls back to the default code.
    const std::string mode = LayerValue(data, layer, technics::kTechnicsModeKey, kDefaultTechnics);
    technics::Technics* technics = nullptr;
    for (const auto& candidate : data.Technics().GetTechnics()) {
        if (candidate->code != mode) continue;
        technics = candidate.get();
        break;
    }
    if (!technics || layer < 0) return;
    technics->BindLayer(data.GetSettingsFileName(), layer);
    // The settings are read once, while the object is bound to the source layer. The loop then
    // only changes where they are written; the source is among the layers and gets its own values
    // back.
    technics->ReadLayerSettings();
    for (std::int32_t other : data.WorkData().identifiers) {
        technics->BindLayer(data.GetSettingsFileName(), other);
        technics->WriteLayerSettings();
    }
    MarkLevel(2);
    RefreshLayerList();
}

}  // namespace machine
