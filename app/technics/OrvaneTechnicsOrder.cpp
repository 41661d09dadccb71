// The cutting order of a layer's contours.
#include "app/technics/OrvaneTechnics.h"

namespace technics {

int OrvaneTechnics::OrderItems(kestrix::GeoEntityList& items, std::vector<kestrix::GeoEntity*>& ordered,
                               std::vector<std::int16_t>& directions) {
    // Interim until the path ordering lands: the input order with each item's own direction.
    ordered.clear();
    directions.clear();
    for (const auto& item : items) {
        ordered.push_back(item.get());
        const auto* start = dynamic_cast<const kestrix::MachiningStart*>(item.get());
        directions.push_back(start ? start->alongLine : std::int16_t{1});
    }
    return 1;
}

}  // namespace technics
