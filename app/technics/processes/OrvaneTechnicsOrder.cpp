// The cutting order of a layer's contours, by the path ordering with the cut settings.
#include "app/technics/planning/PathOrdering.h"
#include "app/technics/processes/OrvaneTechnics.h"

namespace technics {

int OrvaneTechnics::OrderItems(kestrix::GeoEntityList& items, std::vector<kestrix::GeoEntity*>& ordered,
                               std::vector<std::int16_t>& directions) {
    PathOrdering ordering;
    ordering.mode = orderType;
    ordering.currentPos = OrderingStart(startPositionType, GetWorkPlacement());
    ordering.sortByArea = innerToOuter;
    ordering.useBands = downToUp;
    ordering.bandHeight = blockHeight;
    ordering.allowStartChange = autoDirection;
    ordering.nestFlags = innerToOuter2 == 0 ? 1 : 0;
    ordering.cornerStartsOnly = startAtCorner;
    ordering.Build(items);
    return ordering.Order(ordered, directions);
}

}  // namespace technics
