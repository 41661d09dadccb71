// The fill rows (mode, angle, line spacing, outline) and the array rows (switch, counts, offsets)
// of a single entity's page "Common". None of their edits is an undo step.
#include "commands/attrib/EditMap.h"

#include "core/base/DrawingCopies.h"

namespace kestrix {

namespace {

// A fill gap below this would fill with lines closer than the machine can mark.
constexpr double kSmallestFillGap = 0.0001;

// T is deduced from the getter's out parameter, so one helper serves LONG, double and VARIANT_BOOL
// properties: get_FillMode yields a LONG, get_OutEdge a VARIANT_BOOL that still needs IsOn. The
// value starts zeroed, so the getter never works on an indeterminate variable.
template <class T>
T Property(IUxDbEntity* entity, HRESULT (IUxDbEntity::*get)(T*)) {
    T value{};
    Call(entity, get, &value);
    return value;
}

bool IsOn(VARIANT_BOOL value) { return value != VARIANT_FALSE; }
// VARIANT_TRUE is -1, not 1, so a C++ bool has to be mapped here rather than cast. In the other
// direction IsOn takes every value except VARIANT_FALSE as on.
VARIANT_BOOL Flag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

// 0 no fill, 1 one-way, 2 two-way: the item of the fill-mode list.
int FillModeItem(LONG mode) { return mode <= 0 ? 0 : mode >= 2 ? 2 : 1; }

}  // namespace

// The stored mode is folded into the list before it indexes the names: -1 shows item 0, 1 shows
// item 1, 5 shows item 2. The index is not checked against the list, so FillModeNames must hold at
// least three names.
void EditMap::AddFillRows(AttribBarWriter& rows, IUxDbEntity* entity, FillRows fill) {
    const LONG mode = Property(entity, &IUxDbEntity::get_FillMode);
    const auto& names = captions_.FillModeNames();
    rows.Title(captions_.Text(caption::kFillTitle));
    rows.List("FillMode", captions_.Text(caption::kFillMode), names, names[static_cast<size_t>(FillModeItem(mode))]);
    // Angle, gap and outline have a meaning only with a fill, and a page of kind kModeOnly never
    // shows them. Since the set of rows depends on the mode here, ApplyFillEdit has to refill the
    // page when the mode goes to or from 0.
    if (mode <= 0 || fill == FillRows::kModeOnly) return;
    rows.String("FillAngle", captions_.Text(caption::kFillAngle),
                DecimalText(Property(entity, &IUxDbEntity::get_FillAngle)));
    rows.String("FillGap", captions_.Text(caption::kFillGap), DecimalText(Property(entity, &IUxDbEntity::get_FillGap)));
    rows.Check("OutEdge", captions_.Text(caption::kOutEdge), IsOn(Property(entity, &IUxDbEntity::get_OutEdge)));
}

// The switch row is there for every entity, the counts and offsets only while it is on. That is
// why ApplyArrayEdit rebuilds the page after the switch changes.
void EditMap::AddArrayRows(AttribBarWriter& rows, IUxDbEntity* entity) {
    rows.Title(captions_.Text(caption::kArrayTitle));
    const bool isArray = IsOn(Property(entity, &IUxDbEntity::get_IsArray));
    rows.Check("IsArray", captions_.Text(caption::kIsArray), isArray);
    if (!isArray) return;
    rows.String("Column", captions_.Text(caption::kColumn), CountText(Property(entity, &IUxDbEntity::get_Column)));
    rows.String("Row", captions_.Text(caption::kRow), CountText(Property(entity, &IUxDbEntity::get_Row)));
    rows.String("ColumnOffset", captions_.Text(caption::kColumnOffset),
                DecimalText(Property(entity, &IUxDbEntity::get_ColumnOffset)));
    rows.String("RowOffset", captions_.Text(caption::kRowOffset),
                DecimalText(Property(entity, &IUxDbEntity::get_RowOffset)));
}

// True means the code belongs to a fill row, even if the value was refused or changed nothing.
// False lets ApplyEntityChange offer the code to the next handler.
bool EditMap::ApplyFillEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code,
                            std::string_view value) {
    AttribBarWriter rows = Rows(kCommonPage);
    if (SameCode(code, "FillMode")) {
        const int mode = FindItem(captions_.FillModeNames(), value);
        const LONG old = Property(entity, &IUxDbEntity::get_FillMode);
        // FindItem gives a negative number for a text that is not in the list. Otherwise the item
        // number is itself the mode to store, so item 2 is written as mode 2.
        if (mode < 0 || mode == old) return true;
        Call(entity, &IUxDbEntity::put_FillMode, static_cast<LONG>(mode));
        // Only a change to or from no fill adds or removes rows, and only where the details show.
        if ((mode == 0 || old == 0) && page.fill == FillRows::kAll) RefillEntityPage(entity, page);
        MarkMapModified();
        RefreshView();
    } else if (page.fill == FillRows::kModeOnly) {
        // With only the mode row shown, the other fill codes are not taken here, so an edit of
        // them never reaches the entity.
        return false;
    } else if (SameCode(code, "FillAngle")) {
        Call(entity, &IUxDbEntity::put_FillAngle, ReadNumber(value));
        // The row is written from the property read back, so it shows what the entity holds after
        // the edit and not the text as typed.
        rows.SetValue("FillAngle", DecimalText(Property(entity, &IUxDbEntity::get_FillAngle)));
    } else if (SameCode(code, "FillGap")) {
        const double gap = ReadNumber(value);
        // A gap of 0.00005, zero or a negative number is not stored and the row returns to the
        // held gap; exactly 0.0001 is accepted.
        if (gap < kSmallestFillGap)
            rows.SetValue("FillGap", DecimalText(Property(entity, &IUxDbEntity::get_FillGap)));
        else
            Call(entity, &IUxDbEntity::put_FillGap, gap);
    } else if (SameCode(code, "OutEdge")) {
        Call(entity, &IUxDbEntity::put_OutEdge, Flag(ReadCheck(value)));
    } else {
        return false;
    }
    return true;
}

bool EditMap::ApplyArrayEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code,
                             std::string_view value) {
    AttribBarWriter rows = Rows(kCommonPage);
    // Counts that take the drawing past the bound of copies are refused with the reason, the
    // row showing the stored count again.
    const auto checkCounts = [&](std::string_view row, LONG held, ux::ArrayCountChange change) {
        // The callers leave the entity null in the change they pass, and it is filled in here for
        // all of them.
        change.entity = entity;
        std::string reason;
        if (ux::ArrayChangeTaken(MapOf(app_.Get()).Get(), change, LibraryString, &reason)) return;
        // The row must be put back before the throw, which leaves ApplyArrayEdit at once. The
        // switch edit passes an empty name because it has no count row to restore.
        if (!row.empty()) rows.SetValue(row, CountText(held));
        throw com::ComError(E_INVALIDARG, IID_IUxAttribEdit, reason);
    };
    // Shared by both counts. The order matters: checkCounts throws on refusal, so the property,
    // the row and the modified mark are touched only once the new count is accepted.
    auto applyCount = [&](std::string_view row, HRESULT (IUxDbEntity::*get)(LONG*), HRESULT (IUxDbEntity::*put)(LONG)) {
        LONG count = ReadWhole(value);
        const LONG held = Property(entity, get);
        if (count == held) return;
        // Raised after the comparison with the held count, so typing 0 where 1 is held still goes
        // on and the row is rewritten as 1.
        if (count < 1) count = 1;
        const bool isRow = put == &IUxDbEntity::put_Row;
        // The new count is tested together with the stored other one: typing 5 rows where 3
        // columns are held checks 5 by 3. The order in the change is rows, then columns.
        checkCounts(row, held,
                    {nullptr, IsOn(Property(entity, &IUxDbEntity::get_IsArray)),
                     isRow ? count : Property(entity, &IUxDbEntity::get_Row),
                     isRow ? Property(entity, &IUxDbEntity::get_Column) : count});
        rows.SetValue(row, CountText(count));
        Call(entity, put, count);
        MarkMapModified();
        RefreshView();
    };
    // Offsets are not range-checked here and do not pass through checkCounts, since they leave the
    // number of copies alone.
    auto applyOffset = [&](std::string_view row, HRESULT (IUxDbEntity::*put)(double)) {
        const double offset = ReadNumber(value);
        rows.SetValue(row, DecimalText(offset));
        Call(entity, put, offset);
        MarkMapModified();
        RefreshView();
    };
    if (SameCode(code, "IsArray")) {
        const bool on = ReadCheck(value);
        if (on == IsOn(Property(entity, &IUxDbEntity::get_IsArray))) return true;
        // Only switching on can add copies, so the stored counts are checked then. A refusal
        // throws before put_IsArray, and the entity stays as it was.
        if (on)
            checkCounts(
                {}, 0,
                {nullptr, true, Property(entity, &IUxDbEntity::get_Row), Property(entity, &IUxDbEntity::get_Column)});
        Call(entity, &IUxDbEntity::put_IsArray, Flag(on));
        RefillEntityPage(entity, page);
        // The refill deleted and rebuilt all rows of the page, so the switch row is made active
        // again afterwards.
        rows.SetActive("IsArray");
        MarkMapModified();
        RefreshView();
    } else if (SameCode(code, "Column")) {
        applyCount("Column", &IUxDbEntity::get_Column, &IUxDbEntity::put_Column);
    } else if (SameCode(code, "Row")) {
        applyCount("Row", &IUxDbEntity::get_Row, &IUxDbEntity::put_Row);
    } else if (SameCode(code, "ColumnOffset")) {
        applyOffset("ColumnOffset", &IUxDbEntity::put_ColumnOffset);
    } else if (SameCode(code, "RowOffset")) {
        applyOffset("RowOffset", &IUxDbEntity::put_RowOffset);
    } else {
        return false;
    }
    return true;
}

}  // namespace kestrix
