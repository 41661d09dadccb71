#pragma once
// Where the work lies that the path generators plan: the logic origin from which the first
// travel starts, the extent of all array copies, from whose corner the ordering may start, and
// where the copies put the drawing on the table.
// The data-side application owns these values and installs its source; until it does, planning
// starts at (0, 0) with an empty extent there.

namespace technics {

struct WorkPlacement {
    double logicOrgX = 0.0;
    double logicOrgY = 0.0;
    double arrayMinX = 0.0;
    double arrayMaxX = 0.0;
    double arrayMinY = 0.0;
    double arrayMaxY = 0.0;
    // Whether the table's origin in the drawing is known. A point P of the drawing lies, in the
    // array's copy of offset o, at P + o - tableZero on the table; the copies' offsets range from
    // copyMin to copyMax.
    bool placed = false;
    double tableZeroX = 0.0;
    double tableZeroY = 0.0;
    double copyMinX = 0.0;
    double copyMaxX = 0.0;
    double copyMinY = 0.0;
    double copyMaxY = 0.0;
};

class WorkPlacementSource {
public:
    virtual ~WorkPlacementSource() = default;
    virtual WorkPlacement GetWorkPlacement() const = 0;
};

// Installed by the data-side application and cleared when it goes; not owned.
void SetWorkPlacementSource(const WorkPlacementSource* source);
const WorkPlacementSource* CurrentWorkPlacementSource();
// The installed source's values, or the neutral ones.
WorkPlacement GetWorkPlacement();

}  // namespace technics
