// Pages "Common" and "Group" of a selection of several entities: the selection's bound, its base
// point and scale lock (the editor's own, kept from one multiple selection to the next) and the
// count. Every edit moves or scales all selected entities as one undo step.
#include <cmath>
#include <vector>

#include "commands/attrib/EditMap.h"
#include "commands/base/CommandHelpers.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/geometry/CoreGeometryAccess.h"

namespace kestrix {

namespace {

constexpr double kSameSize = 1e-10;
constexpr double kSmallestSelectionSize = 1e-6;

}  // namespace

void EditMap::FillGroupPage(bool save) {
    if (save) return;
    const auto selection = SelectionOf(app_.Get());
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    if (count == 0) return;
    const AttribBox box = SelectionBox(app_.Get()).value_or(AttribBox{});

    AttribBarWriter rows = Rows(kCommonPage);
    rows.Page(captions_.Text(caption::kCommonPage));
    rows.Title(captions_.Text(caption::kMainTitle));
    rows.String("xPosition", captions_.Text(caption::kXPosition), DecimalText(BaseX(box, selectionBaseCode_)));
    rows.String("yPosition", captions_.Text(caption::kYPosition), DecimalText(BaseY(box, selectionBaseCode_)));
    rows.String("width", captions_.Text(caption::kWidth), DecimalText(box.Width()));
    rows.String("height", captions_.Text(caption::kHeight), DecimalText(box.Height()));
    if (IsSelectionUnlocked(app_.Get()) != 0)
        rows.Check("lockscale", captions_.Text(caption::kLockScale), selectionLockScale_);
    AddBasePointRows(rows, selectionBaseCode_);

    AttribBarWriter group = Rows(kGroupPage);
    group.Page(captions_.Text(caption::kGroupPage));
    group.Title(captions_.Text(caption::kGroupTitle));
    group.String("count", captions_.Text(caption::kCount), CountText(count));
}

void EditMap::ApplyGroupChange(LONG event, std::string_view code, std::string_view value) {
    if (event == kPositionEvent) {
        if (const auto box = SelectionBox(app_.Get())) RewritePositions(*box, selectionBaseCode_);
        return;
    }
    if (event != kEditEvent) {
        Rows(kCommonPage).DeleteAll();
        Rows(kGroupPage).DeleteAll();
        FillGroupPage(false);
        return;
    }
    if (SameCode(code, "BasePointPosition")) {
        const int item = FindItem(captions_.BasePointNames(), value);
        if (item >= 0) selectionBaseCode_ = item + 1;
        Rows(kCommonPage).DeleteAll();
        Rows(kGroupPage).DeleteAll();
        com::ThrowIfFailed(UpdateData(VARIANT_FALSE));
    } else if (SameCode(code, "xPosition")) {
        ApplyPosition(Axis::kX, selectionBaseCode_, value);
    } else if (SameCode(code, "yPosition")) {
        ApplyPosition(Axis::kY, selectionBaseCode_, value);
    } else if (SameCode(code, "lockscale")) {
        selectionLockScale_ = ReadCheck(value);
    } else if (SameCode(code, "width")) {
        ApplySelectionSize(Axis::kX, value);
    } else if (SameCode(code, "height")) {
        ApplySelectionSize(Axis::kY, value);
    }
}

// Scales every selected entity about the selection's base point, as one step. Refused, showing
// the current size, for a width where the selection may not change shape freely (in words), where
// its size is 0, or where the scale is refused (a locked object). The height of a selection that
// holds a text or a circle is still scaled: only the width asks.
void EditMap::ApplySelectionSize(Axis axis, std::string_view value) {
    const std::string_view code = SizeCode(axis);
    AttribBarWriter rows = Rows(kCommonPage);
    const auto box = SelectionBox(app_.Get());
    if (!box) return;
    const double old = axis == Axis::kX ? box->Width() : box->Height();
    CheckSizeAxis(axis, code, old);
    if (std::fabs(old) < kSameSize) {
        rows.SetValue(code, DecimalText(old));
        return;
    }
    double size = ReadNumber(value);
    if (std::fabs(size) < kSmallestSelectionSize) size = 1;
    rows.SetValue(code, DecimalText(size));
    if (std::fabs(size - old) < kSameSize) return;
    const double bx = BaseX(*box, selectionBaseCode_), by = BaseY(*box, selectionBaseCode_);
    const bool both = selectionLockScale_;
    // The typed size comes back as typed: trial scales of the selected entities, each undone, find
    // the factor. Locked entities refuse the scale below and are not tried.
    const IdList ids = SelectedIds(SelectionOf(app_.Get()).Get());
    std::vector<com::ComPtr<IUxDbEntity>> entities;
    const auto shapes = ShapeTableOf(app_.Get());
    for (const LONG id : ids)
        if (auto entity = FindEntity(shapes.Get(), id)) entities.push_back(std::move(entity));
    const auto base = NewPoint({bx, by});
    const auto trialScale = [&](double factor) {
        for (const auto& entity : entities)
            Call(entity, &IUxDbEntity::Scale, base.Get(), axis == Axis::kX || both ? factor : 1,
                 axis == Axis::kY || both ? factor : 1);
    };
    const double factor =
        HasObjectOnLockedLayer(app_.Get(), ids) ? size / old : FactorForMeasuredSize(old, size, [&](double trial) {
            trialScale(trial);
            const auto scaled = SelectionBox(app_.Get());
            trialScale(1 / trial);
            return scaled ? (axis == Axis::kX ? scaled->Width() : scaled->Height()) : size;
        });
    const double sx = axis == Axis::kX || both ? factor : 1;
    const double sy = axis == Axis::kY || both ? factor : 1;
    if (ScaleObjectsWithUndo(app_.Get(), bx, by, sx, sy) == 0) {
        rows.SetValue(code, DecimalText(old));
        return;
    }
    RefreshView();
}

}  // namespace kestrix
