/*
 * Copies the selected entities into a grid of rows and columns whose first cell is the selection
 * itself. The click asks for the grid, leaves early when it holds no further cell, asks again
 * before a large number of copies, and then lets MakeCopies fill one CreationStep while a progress
 * window is up. MakeCopies knows the window only through its cancel callback. Whatever the step
 * holds when it returns, complete or cut short, is recorded together.
 */
#include "commands/edit/arrays/ArrayCopyElementCmd.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditBounds.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/ProgressWindow.h"
#include "commands/edit/arrays/ArrayCopyDlg.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kArrayCopySection = "ArrayCopyCmd";
constexpr int kArrayCopyCaption = 111;
constexpr int kArrayCopyProgressText = 458;
// "The array makes %1 copies. Go on?"
constexpr int kManyCopiesQuestion = 1740;
// The progress window is looked at once per this many copies.
constexpr size_t kCopiesPerProgressStep = 256;
// The tables make room for this many copies at most before the first is made; beyond it they grow
// as they go, so that a huge count that is then cancelled has not claimed its memory up front.
constexpr double kMostReservedCopies = 4'000'000;

// The union of the selected entities' boxes.
NodeBound SelectedEntitiesBound(IZvApplication* app, const IdList& selected) {
    // Ids without an entity add nothing to the box.
    const auto shapes = ShapeTableOf(app);
    NodeBound bound;
    for (LONG id : selected)
        if (const auto entity = FindEntity(shapes.Get(), id)) bound = bound.United(EntityBounds(entity.Get()));
    return bound;
}

QString ArrayCopyText(int number) { return QString::fromStdString(LibraryString(number)); }

}  // namespace

HRESULT ArrayCopyElementCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    if (!application_) return S_OK;
    LONG count = 0;
    Call(SelectionOf(application_.Get()), &ISelection::get_Count, &count);
    *pVal = count > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void ArrayCopyElementCmd::MakeCopies(IZvApplication* app, const IdList& selected, const ArrayCopyRequest& request,
                                     bool serpentine, CreationStep& step, const std::function<bool()>& cancelled) {
    const NodeBound bound = SelectedEntitiesBound(app, selected);
    // Without a valid box the size counts as 0, so the typed gap alone spaces the copies.
    const double width = bound.valid ? bound.xMax - bound.xMin : 0.0;
    const double height = bound.valid ? bound.yMax - bound.yMin : 0.0;
    const auto shapes = ShapeTableOf(app);
    // Entity and layer are looked up once, before the grid is walked; ids that find no entity drop
    // out here.
    std::vector<std::pair<com::ComPtr<IUxDbEntity>, com::ComPtr<IUxLayer>>> sources;
    for (LONG id : selected)
        if (auto entity = FindEntity(shapes.Get(), id)) {
            auto layer = LayerOf(entity.Get());
            sources.emplace_back(std::move(entity), std::move(layer));
        }
    const auto rows = static_cast<int64_t>(std::fabs(request.rows));
    const auto columns = static_cast<int64_t>(std::fabs(request.columns));
    const double xSign = request.columns < 0 ? -1.0 : 1.0;
    const double ySign = request.rows < 0 ? -1.0 : 1.0;
    // The cell of the originals is taken off: 3 rows by 4 columns with 2 sources give (12 - 1) * 2
    // = 22. A zero count makes this negative, which must not reach the cast to size_t below.
    const double copies =
        (static_cast<double>(rows) * static_cast<double>(columns) - 1.0) * static_cast<double>(sources.size());
    if (copies > 0) step.Reserve(static_cast<size_t>(std::min(copies, kMostReservedCopies)));
    size_t made = 0;
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t f = 0; f < columns; ++f) {
            // Row 0 is never mirrored, so this is always the cell where the originals stand.
            if (row == 0 && f == 0) continue;
            // On the serpentine path odd rows run backwards: with 3 columns f = 0, 1, 2 gives k =
            // 2, 1, 0. The same cells are filled either way; only the order in which copies are
            // made differs.
            const int64_t k = serpentine && row % 2 == 1 ? columns - f - 1 : f;
            // The pitch is the gap plus the size of the whole selection. Width 10, gap 5 and k = 2
            // move a copy by 30, or by -30 when the column count is negative.
            const double dx = xSign * (request.columnGap + width) * static_cast<double>(k);
            const double dy = ySign * (request.rowGap + height) * static_cast<double>(row);
            for (const auto& [entity, layer] : sources) {
                com::ComPtr<IClone> clone;
                Call(QueryCore<IClone>(entity), &IClone::Clone, clone.Put());
                const auto copy = QueryCore<IUxDbEntity>(clone);
                Call(copy, &IUxDbEntity::Move, dx, dy);
                Call(copy, &IUxDbEntity::put_Layer, layer.Get());
                step.Add(copy.Get());
                // Counts single copies, not cells, so a run of fewer than 256 never calls the
                // callback. Returning here leaves the copies made so far in the step.
                if (++made % kCopiesPerProgressStep == 0 && cancelled()) return;
            }
        }
    }
}

HRESULT ArrayCopyElementCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty()) return S_OK;
    const auto view = ViewOf(app);
    ArrayCopyDlg dialog(QApplication::activeWindow());
    const auto request = dialog.Ask();
    if (!request) {
        Call(view, &IUxView::Refresh);
        return S_OK;
    }
    // Signs are ignored: -1 by 1 is still just the cell of the originals.
    if (std::fabs(request->rows) <= 1 && std::fabs(request->columns) <= 1) return S_OK;

    // Worked out in double, so huge counts cannot overflow an integer before the user is asked. It
    // counts selected ids, which may exceed the entities MakeCopies finds.
    const double clones =
        (std::fabs(request->rows) * std::fabs(request->columns) - 1.0) * static_cast<double>(selected.size());
    if (clones > kAskAboveClones) {
        const QString question = ArrayCopyText(kManyCopiesQuestion).arg(clones, 0, 'f', 0);
        if (MessageBox(ViewWidgetOf(app), question, ArrayCopyText(kArrayCopyCaption), MB_YESNO) != IDYES) {
            Call(view, &IUxView::Refresh);
            return S_OK;
        }
    }
    // The path is serpentine unless the setting reads as 0; a missing entry falls back to "1".
    const bool serpentine =
        shell::ParseInt(LibrarySettings().ReadProfileString(kArrayCopySection, "SupportSPath", "1")) != 0;
    {
        CreationStep step(app);
        ProgressWindow progress(kArrayCopyProgressText, ViewWidgetOf(app));
        int counter = 0;
        MakeCopies(app, selected, *request, serpentine, step, [&] { return progress.Step(++counter); });
        // Also runs after a cancel, so the copies already made are kept and recorded.
        step.Record();
    }
    Call(view, &IUxView::Refresh);
    return S_OK;
}

}  // namespace kestrix
