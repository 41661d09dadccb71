#pragma once
// The plotter (HPGL) and plate-cutting texts of the export; the DXF text is DxfTemplateWriter.h's.
// The factory's Export operations (FileFormatFactory.h) read the items and write these texts.
//
// Both take every polyline that an item of kind curve or vertex list gives under the default
// discretisation (the other kinds are not written), and end their lines with CR LF.
#include <string>

#include "commands/formats/model/ImportItems.h"

namespace kestrix {

class ExportText;

// "IN; ", the pens' speeds and widths, then for each item a pen selection where its colour
// changes from the last one selected (the pen is the colour's place among the colours met so far,
// from 1), "LT;", and each polyline as a pen-up move to its first point and pen-down moves to
// the others, in plotter units of 1/40 mm truncated toward zero; "SP0;" at the end.
void WriteHpglText(const GeoEntityList& items, ExportText& out);
std::string HpglText(const GeoEntityList& items);

// The items in order of falling absolute area (equal ones keeping their order), each polyline a
// contour: the first contour of the first item an "a" record (none when that item writes
// nothing), the others "c" records, each followed by a "v" record and one "d" record per further
// point; between the fixed header and trailer lines. Sorts the list.
void WritePlateCuttingText(GeoEntityList& items, ExportText& out);
std::string PlateCuttingText(GeoEntityList& items);

// String numbers of the export's texts.
inline constexpr int kExportFilterText = 143;
inline constexpr int kExportWriteText = 146;
inline constexpr int kNothingToExportText = 148;
// The title of the export's file dialog.
inline constexpr int kExportTitleText = 150;
// A written export that left out the drawing's pictures: the format (%1) and the objects (%2).
inline constexpr int kPicturesLeftOutText = 1745;

}  // namespace kestrix
