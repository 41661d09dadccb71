#pragma once
// The import command ("importfile"): picks a file in the preview dialog, lets the format handler
// show its options, places the items on the table, turns each into an entity on the layer of the
// nearest colour, gives layers their attribute tables and records one undo operation for it all.
//
// An import that fails midway takes back every entity it added, records nothing and reports the
// error once through the command's result.
#include <array>
#include <cstdint>
#include <functional>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/formats/model/ImportModel.h"
#include "core/interfaces/LayerInterfaces.h"

struct IUxGeCurve2d;

namespace kestrix {

// Where the data's bound goes: the offsets that move it (0, 0 for no shift).
struct PlacementOffsets {
    double dx = 0.0;
    double dy = 0.0;
};

// The point of the data's bound that StopPosition puts on the laser origin.
ge::Point2d StopPositionAnchor(int32_t stopPosition, double xmin, double xmax, double ymin, double ymax);

// Reverses the curve when its turning differs from the wanted one; 1 when it was reversed.
int32_t SetCurveDirection(IUxGeCurve2d* curve, int32_t clockwise);

class ImportFileData final : public CommandObject<CLSID_ImportFileData, IImportFileData, ICommand> {
public:
    ImportFileData();

    HRESULT SetSupportFileFormat(LONG nFormats) override;
    HRESULT SetSupportExternFileFormat(LONG nFormats) override;
    HRESULT SetPreviewMode(LONG nMode) override;

    // The colour's layer: a palette index (below zero) takes the next empty feature layer the
    // first time; otherwise the feature layer of the nearest line colour. Null for none.
    com::ComPtr<IUxLayer> FindLayerByColour(int32_t colour);
    // Placement of the data's bound by CENTERDATA (1 table centre, 2 laser origin).
    PlacementOffsets Placement(int32_t centreData, double xmin, double xmax, double ymin, double ymax);
    // Steps 8 to 16 of an import on items already read: placement, entities, layer tables, one
    // undo record, the new-geometry event and the zoom.
    void ImportItems(GeoEntityList& items, ImportData& summary, double xmin, double xmax, double ymin, double ymax);

    void ResetPalette() { palette_.fill(-1); }

    int32_t supportedFormats = 1;
    int32_t externFormats = 0;
    int32_t previewMode = 0;
    // With suck points on and a tolerance above 0, the ends of a curve item's members that lie
    // within the tolerance are joined (CombineImportedCurves).
    int32_t suckPoints = 0;
    double suckTolerance = 0.0;
    double smallestPointSize = 0.0;
    double largestPointSize = 100.0;

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        return CommandDefaults::EnabledIfApplication(application_, pVal);
    }
    HRESULT BitmapBody(OLE_HANDLE* pVal) override {
        *pVal = 0;
        return S_OK;
    }

private:
    std::array<int32_t, 255> palette_{};
};

}  // namespace kestrix
