#pragma once
// The lead-line command: asks for the parameters of the automatic calculation, gathers the
// contours to work on (the selection, the whole drawing, or the drawing layer by layer), lets the
// calculator choose start points and lead lines and write them as machine-engrave entities, then
// rebuilds the technics path of every entity on a feature layer and refreshes the view.
//
// A click is one undo step. The parameters are written back at the end of every click, also after
// Cancel. Groups are passed over with one message per gathering; a crossing contour asks whether
// to go on when the parameters ask for the data check.
#include <cstdint>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/formats/model/ImportItems.h"

namespace kestrix {

class AutoLeadCalculator;
class LeadEditRecord;

class CalLeadInOutLineCmd final : public CommandObject<CLSID_CalLeadInOutLineCmd, ICalLeadInOutLineCmd, ICommand> {
public:
    // 1 to go on with the entity, 0 when the operator stopped at a crossing contour.
    int32_t CheckContourData(IUxDbEntity* entity);
    // The items of the contours on feature layers (of the layer with that code, or of all for -1)
    // in drawing order; 0 when the operator stopped, else 1.
    int32_t CollectLayerContours(LONG layerCode, GeoEntityList& items);
    // Rebuilds the path of every entity on a feature layer and announces them all in one event;
    // the number of paths rebuilt.
    int32_t RebuildTechnicsPaths();
    // The items of the selected contours on feature layers, in selection order; 0 when the
    // operator stopped, else 1.
    int32_t GatherSelection(GeoEntityList& items);

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    // Calculates the items and rebuilds the paths; whether a path was rebuilt.
    bool Calculate(AutoLeadCalculator& calculator, GeoEntityList& items, LeadEditRecord& record);
    void AddItemOf(IUxDbEntity* entity, LONG id, double step, GeoEntityList& items);
    // Shows message 492 once per gathering.
    void ReportGroup(bool& reported);

    int32_t checkData_ = 0;
};

}  // namespace kestrix
