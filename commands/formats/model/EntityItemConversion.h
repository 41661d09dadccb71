#pragma once
// Conversion between core entities and import items: a vertex-list item becomes a core curve when
// it is imported or previewed, and drawing entities become items when the drawing itself is read
// as a source. None of these functions keeps state, and none changes the entity it is given:
// whatever has to be turned or saved is done on a copy.
//
// Failed core calls raise the wrapper's error (CoreCalls.h) for the calling command's guard.
#include <cstdint>
#include <memory>
#include <string>

#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

// The vertex list as one core curve: runs of straight segments become polylines, runs of Bezier
// points Bezier chains, the last vertex of a run being the first of the next (the first vertex's
// kind is not used). The only curve when there is one, a normalised composite of several, null
// for fewer than 2 vertices.
com::ComPtr<IUxGeCurve2d> ConvertVertexListToCurve(const GeoVertexListEntity& item);

// Whether the entity is a barcode of the object-extension library (linear or 2D).
bool IsBarcode(IUxDbEntity* entity);

// One new item for the entity, or null for what is not converted (text, group, NURBS, envelope).
// An image item's bounds are those of the image's outline, which turns with its picture: the box
// the view draws the turned picture into.
std::unique_ptr<GeoEntity> CreateImportItemFromEntity(IUxDbEntity* entity, double step);

// A machine-engrave entity as one item per geometry of its technics set, or the entity's own item
// when the set is empty. Null results are appended as they are. The items of the set are lead
// paths (MachiningStart::leadPath) with the area of the entity's own contour.
void ConvertMachineEngraveToGeoEntities(GeoEntityList& items, IUxDbEntity* entity, double step);

// One item per member of the set (the outline curves of a text, the exploded members of a mark
// text or the outlines of a barcode), each converted as a graphics entity holding that curve; a
// member that is an entity gives its geometry, one that has none is passed over.
void ConvertCurveSetToGeoEntities(GeoEntityList& items, ISet* curves, double step);

// The item's attribute records: "GEO_OID", the entity's own attributes under "MACHINE_DATA", then
// the six array records under "GROUPATT". Returns 1.
int32_t EntityRecordWriter(IUxDbEntity* entity, GeoEntity& item, int32_t objectId);

// Where cell (row, column) of an array lies from its base point.
struct ArrayLayout {
    int32_t rows = 1;
    int32_t columns = 1;
    double width = 0.0;
    double height = 0.0;
    double rowGap = 0.0;
    double columnGap = 0.0;
    double oddRowShift = 0.0;
    double oddColumnShift = 0.0;
};
// The entity's own array (one cell without gaps when it is no array or `expand` is false); an
// array whose copies, with those of its members, are past kMostDrawingCopies is refused
// (RefuseCopies).
ArrayLayout ArrayLayoutOf(IUxDbEntity* entity, bool expand);
// Refuses an array whose copies are past the bound (kMostDrawingCopies): a com::ComError that names
// its counts.
void RefuseCopies(IUxDbEntity* entity);
ge::Point2d ArrayCellPosition(const ArrayLayout& layout, int32_t row, int32_t column, double baseX, double baseY);
// Moves the items of `made` to every cell of the layout from (baseX, baseY), cell by cell, as
// copies of them (the last cell takes the items themselves), and appends them; null items are
// dropped and `made` is left empty. A copied entity item is one copy: its own array is switched off.
void AppendAtArrayCells(GeoEntityList& items, GeoEntityList& made, const ArrayLayout& layout, double baseX,
                        double baseY);

// The items of a group, cell by cell of its array (only the first cell unless `expand`), each
// member's and member group's own array laid out once in every cell, moved to their cells, in the
// colour given, with their members' records. Texts, mark texts and barcodes give their outlines. A
// picture is written next to the source file under a name that did not exist yet, and the item
// refers to that file; the member itself keeps its own picture path.
void ConvertGroupToGeoEntities(GeoEntityList& items, IUxDbEntity* group, int32_t colour, int32_t objectId,
                               const std::string& sourcePath, double baseX, double baseY, int32_t expand);

// A file "<folder>/<name>_TempImage<index>[_<n>].bmp" made empty and exclusively, so that no file
// already there is overwritten; empty when none could be made.
std::string CreateTempImageFile(const std::string& sourcePath, int32_t index);

}  // namespace kestrix
