#pragma once
// The format handler of the extension "map": it reads no file but the drawing open in the
// factory's application, as if that drawing had been read from a file. Only entities on feature
// layers take part; an item's colour is the line colour of its layer's symbol. The summary gives
// one attribute table per layer colour: the layer's own attributes under "LAYER", then "GEO_TYPE"
// ("LINE", "POINT" or "IMAGE", from the first entity of that colour in drawing order).
//
// Pictures are written into exclusive files of the process's private temporary folder, and the
// items refer to those files; the drawing's entities, their picture paths included, are never
// changed. `option` non-zero reads only the selected entities.
//
// Every array (an object's own, a group's, a member's inside a group) is read as the view draws
// it: each copy once, where the view draws it. A drawing whose copies are past the bound
// (kMostDrawingCopies, core/base/DrawingCopies.h) is refused whole with a com::ComError that names
// the object and its counts; no item of it is read.
//
// Without an application, a map or a drawing the reads raise E_POINTER.
#include "commands/formats/model/ImportModel.h"

namespace kestrix {

class MapFileImporter : public FileFormatHandler {
public:
    MapFileImporter();

    int LoadSettings() override;
    int ReadInfo(ImportData* summary) override;
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }
};

}  // namespace kestrix
