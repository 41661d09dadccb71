#pragma once
// The copies a drawing makes, counted against kMostDrawingCopies (ArrayGrid.h) as the view, the
// output and every editor of an array count them.
//
// An entity's copies are the cells of its array, times, for a group, the copies its members make
// together. A drawing's copies are those of its entities that lie inside an array (an entity
// without an array, outside any, is no copy), times the cells of the map's own array, in which
// every entity lies. Counts are read as stored; they saturate at kPastTheBound, so that any
// count a file holds, and any depth of nesting, is counted in one walk that never overflows.
//
// An editor asks with the counts it is about to set (ArrayCountChange) before it sets them; a
// change is taken when the drawing stays within the bound, or when it makes no more copies than
// the drawing makes already, so that a drawing stored past the bound can always be brought down.
//
// A refusal is worded in the program's language from the string table of the library that
// reports it (the program, the command library and the object-extension library each hold the
// numbers of DrawingCopiesText), which it reads through its own text lookup (TextLookup).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/base/ArrayGrid.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "platform/com/ComPtr.h"

namespace ux {

// A library's text of a string number, in the program's language.
using TextLookup = std::string (*)(int number);

// The texts of a refusal, in the string table of every library that reports the bound; %1, %2...
// stand for what each names.
enum DrawingCopiesText : int {
    kDrawingCopiesPastText = 1750,     // the whole refusal: the bound (%1) and what takes it there (%2)
    kCopiesObjectNumberText = 1751,    // object %1
    kCopiesTheObjectText = 1752,       // an object without a number
    kCopiesObjectArrayText = 1753,     // the object (%1) with its array (%2 x %3) and its copies (%4)
    kCopiesObjectMakesText = 1754,     // the object (%1) and its copies (%2)
    kCopiesEachRepeatedText = 1755,    // the object's words (%1) repeated by the job's array (%2)
    kCopiesJobArrayText = 1756,        // the job's array (%1 x %2) and its copies (%3)
    kCopiesArraysTogetherText = 1757,  // neither an object nor the job's array alone
    kCopiesMoreThanText = 1758,        // a count past the bound (%1)
};

// Counts an editor is about to give one array: an entity's, or with no entity the map's own.
struct ArrayCountChange {
    IUxDbEntity* entity = nullptr;
    bool isArray = true;
    std::int64_t rows = 1;
    std::int64_t columns = 1;
};

namespace copies_detail {

inline bool SameObject(IUxDbEntity* a, IUxDbEntity* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    const auto ia = com::ComPtr<IUxDbEntity>(a).As<IUnknown>();
    const auto ib = com::ComPtr<IUxDbEntity>(b).As<IUnknown>();
    return ia && ia.Get() == ib.Get();
}

// The entity's own array as stored, or as the change gives it.
struct OwnArray {
    bool isArray = false;
    LONG rows = 1;
    LONG columns = 1;
};

inline OwnArray OwnArrayOf(IUxDbEntity* entity, const ArrayCountChange* change) {
    OwnArray own;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    entity->get_IsArray(&isArray);
    own.isArray = isArray != VARIANT_FALSE;
    entity->get_Row(&own.rows);
    entity->get_Column(&own.columns);
    if (change && change->entity && SameObject(entity, change->entity)) {
        own.isArray = change->isArray;
        own.rows = static_cast<LONG>(std::clamp<std::int64_t>(change->rows, 1, 0x7FFFFFFF));
        own.columns = static_cast<LONG>(std::clamp<std::int64_t>(change->columns, 1, 0x7FFFFFFF));
    }
    return own;
}

inline std::int64_t CopiesInArrays(IUxDbEntity* entity, bool inArray, const ArrayCountChange* change);

// The copies of the group's members together, each counted as CopiesInArrays counts it; the count
// stops once it is past the bound.
inline std::int64_t MembersCopies(IUxDbGroup* group, bool inArray, const ArrayCountChange* change) {
    LONG count = 0;
    group->GetCount(&count);
    std::int64_t members = 0;
    for (LONG i = 0; i < count && members <= kMostDrawingCopies; ++i) {
        com::ComPtr<IUxDbEntity> member;
        group->GetObject(i, member.Put());
        members = CopiesPlus(members, CopiesInArrays(member.Get(), inArray, change));
    }
    return members;
}

// The copies of the entity's leaves; a leaf outside every array counts only when `inArray`.
inline std::int64_t CopiesInArrays(IUxDbEntity* entity, bool inArray, const ArrayCountChange* change) {
    if (!entity) return 0;
    const OwnArray own = OwnArrayOf(entity, change);
    const std::int64_t cells = own.isArray ? ArrayCells(own.rows, own.columns) : 1;
    const bool inside = inArray || cells > 1;
    const auto group = com::ComPtr<IUxDbEntity>(entity).As<IUxDbGroup>();
    if (!group) return inside ? cells : 0;
    return CopiesTimes(cells, MembersCopies(group.Get(), inside, change));
}

}  // namespace copies_detail

// The copies the entity makes wherever it is drawn: 1 without arrays, saturating at kPastTheBound.
inline std::int64_t EntityCopies(IUxDbEntity* entity, const ArrayCountChange* change = nullptr) {
    return copies_detail::CopiesInArrays(entity, true, change);
}

// The copies that each cell of the entity's own array makes: for a group, its members' copies
// together; 1 for anything else.
inline std::int64_t CopiesOfOneCell(IUxDbEntity* entity) {
    const auto group = com::ComPtr<IUxDbEntity>(entity).As<IUxDbGroup>();
    return group ? copies_detail::MembersCopies(group.Get(), true, nullptr) : 1;
}

// The copies a drawing makes and, past the bound, what takes it there.
struct DrawingCopies {
    std::int64_t copies = 0;  // saturating at kPastTheBound
    LONG mapRows = 1;
    LONG mapColumns = 1;
    // The first entity in drawing order whose copies alone, repeated by the map's own array, are
    // past the bound (null when the drawing stays within it, or when only the map's own array or
    // several entities together take it there).
    com::ComPtr<IUxDbEntity> entity;
    LONG objectId = 0;
    std::int64_t entityCopies = 0;  // that entity's copies, saturating
    bool isArray = false;           // and its own array
    LONG rows = 1;
    LONG columns = 1;

    bool Past() const { return copies > kMostDrawingCopies; }
};

// Counts the drawing of `map` as it is, or as it would be with `change`.
inline DrawingCopies CountDrawingCopies(IUxMap* map, const ArrayCountChange* change = nullptr) {
    DrawingCopies result;
    if (!map) return result;
    double offsets[4] = {};
    map->GetArrayOffsetCfg(&result.mapRows, &result.mapColumns, &offsets[0], &offsets[1], &offsets[2], &offsets[3]);
    if (change && !change->entity) {
        result.mapRows = static_cast<LONG>(std::clamp<std::int64_t>(change->rows, 1, 0x7FFFFFFF));
        result.mapColumns = static_cast<LONG>(std::clamp<std::int64_t>(change->columns, 1, 0x7FFFFFFF));
    }
    const std::int64_t mapCells = ArrayCells(result.mapRows, result.mapColumns);
    com::ComPtr<ISysObjectTable> table;
    map->get_SystemTable(table.Put());
    LONG count = 0;
    if (table) table->get_Count(&count);
    // Once past the bound, the walk goes on only to find an entity past it alone.
    for (LONG i = 0; i < count && !result.entity; ++i) {
        LONG id = 0;
        table->GetID(i, &id);
        com::ComPtr<IUxDbEntity> entity;
        table->GetObject(id, entity.Put());
        const std::int64_t copies = copies_detail::CopiesInArrays(entity.Get(), mapCells > 1, change);
        result.copies = CopiesPlus(result.copies, CopiesTimes(mapCells, copies));
        if (copies <= 1 || CopiesTimes(mapCells, copies) <= kMostDrawingCopies) continue;
        result.entity = entity;
        result.objectId = id;
        result.entityCopies = copies;
        const copies_detail::OwnArray own = copies_detail::OwnArrayOf(entity.Get(), change);
        result.isArray = own.isArray, result.rows = own.rows, result.columns = own.columns;
    }
    return result;
}

// "1,000,000"
inline std::string GroupedCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// The pattern with %1, %2... replaced by the values, in one pass: a value is never read again.
inline std::string FilledText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t slot =
            i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : values.size();
        if (pattern[i] == '%' && slot < values.size()) {
            text += values.begin()[slot];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// Why a drawing past the bound is refused, naming what takes it there and its counts, in the
// words of `text`'s library.
inline std::string DrawingCopiesRefusal(const DrawingCopies& counted, TextLookup text) {
    const auto many = [&](std::int64_t copies) {
        return copies > kMostDrawingCopies ? FilledText(text(kCopiesMoreThanText), {GroupedCount(kMostDrawingCopies)})
                                           : GroupedCount(static_cast<std::uint64_t>(copies));
    };
    const bool mapArray = counted.mapRows > 1 || counted.mapColumns > 1;
    std::string cause;
    if (counted.entity) {
        const std::string object = counted.objectId > 0
                                       ? FilledText(text(kCopiesObjectNumberText), {std::to_string(counted.objectId)})
                                       : text(kCopiesTheObjectText);
        cause = counted.isArray ? FilledText(text(kCopiesObjectArrayText),
                                             {object, std::to_string(counted.rows), std::to_string(counted.columns),
                                              many(counted.entityCopies)})
                                : FilledText(text(kCopiesObjectMakesText), {object, many(counted.entityCopies)});
    }
    if (mapArray) {
        const std::uint64_t mapCells = static_cast<std::uint64_t>(std::max<LONG>(counted.mapRows, 1)) *
                                       static_cast<std::uint64_t>(std::max<LONG>(counted.mapColumns, 1));
        const std::string job =
            FilledText(text(kCopiesJobArrayText),
                       {std::to_string(counted.mapRows), std::to_string(counted.mapColumns), GroupedCount(mapCells)});
        cause = counted.entity ? FilledText(text(kCopiesEachRepeatedText), {cause, job}) : job;
    }
    // Neither an entity nor the job's array: several entities' arrays together.
    if (!counted.entity && !mapArray) cause = text(kCopiesArraysTogetherText);
    return FilledText(text(kDrawingCopiesPastText), {GroupedCount(kMostDrawingCopies), cause});
}

// Whether an editor may give an array the counts of `change`; `reason` gets why not, in the words
// of `text`'s library.
inline bool ArrayChangeTaken(IUxMap* map, const ArrayCountChange& change, TextLookup text, std::string* reason) {
    DrawingCopies after;
    if (map) {
        after = CountDrawingCopies(map, &change);
    } else {  // an entity in no drawing yet counts alone
        after.copies = EntityCopies(change.entity, &change);
        after.entity = com::ComPtr<IUxDbEntity>(change.entity);
        after.entityCopies = after.copies;
        const copies_detail::OwnArray own = copies_detail::OwnArrayOf(change.entity, &change);
        after.isArray = own.isArray, after.rows = own.rows, after.columns = own.columns;
    }
    if (!after.Past()) return true;
    // No more cells than the array makes now: nested counts only multiply, so the drawing makes
    // no more copies than it does. Counts of at most 2^31 - 1 each way multiply exactly here.
    const auto exactCells = [](bool isArray, std::int64_t rows, std::int64_t columns) {
        if (!isArray) return std::uint64_t{1};
        return static_cast<std::uint64_t>(std::clamp<std::int64_t>(rows, 1, 0x7FFFFFFF)) *
               static_cast<std::uint64_t>(std::clamp<std::int64_t>(columns, 1, 0x7FFFFFFF));
    };
    std::uint64_t held = 1;
    if (change.entity) {
        const copies_detail::OwnArray own = copies_detail::OwnArrayOf(change.entity, nullptr);
        held = exactCells(own.isArray, own.rows, own.columns);
    } else if (map) {
        LONG rows = 1, columns = 1;
        double offsets[4] = {};
        map->GetArrayOffsetCfg(&rows, &columns, &offsets[0], &offsets[1], &offsets[2], &offsets[3]);
        held = exactCells(true, rows, columns);
    }
    if (exactCells(change.isArray, change.rows, change.columns) <= held) return true;
    if (reason) *reason = DrawingCopiesRefusal(after, text);
    return false;
}

// Whether the display draws a drawing whose copies are past the bound, so that every array of it
// shows by its outline (IDisplayArrayOutlines).
inline bool OutlinesArrays(IDisplay* display) {
    const auto outlines = display ? com::ComPtr<IDisplay>(display).As<IDisplayArrayOutlines>() : nullptr;
    VARIANT_BOOL on = VARIANT_FALSE;
    return outlines && SUCCEEDED(outlines->get_OutlinesArrays(&on)) && on != VARIANT_FALSE;
}

// The copies of an array that the display draws: those ArrayCopiesMade makes, or, on a display
// that draws a drawing past the bound, only the original, the array shown by its outline.
inline ArrayCopies ArrayCopiesDrawn(IDisplay* display, std::int64_t rows, std::int64_t columns,
                                    std::int64_t cellCopies = 1) {
    const ArrayCopies made = ArrayCopiesMade(rows, columns, cellCopies);
    if (made.outlined || ArrayCells(rows, columns) <= 1 || !OutlinesArrays(display)) return made;
    return {1, 1, true};
}

// The outline of the entity's whole array, in the display's array symbol: what the view draws of
// an array whose copies are past the bound.
inline void DrawArrayOutline(IDisplay* display, IUxDbEntity* entity, double xOffset, double yOffset) {
    if (!display || !entity) return;
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetArrayBound(bound.Put());
    if (!bound) return;
    com::ComPtr<IUxSymbol> symbol;
    display->GetSimpleArraySymbol(symbol.Put());
    display->DrawBound(bound.Get(), symbol.Get(), nullptr, xOffset, yOffset);
}

}  // namespace ux
