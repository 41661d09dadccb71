#pragma once
// The undo step of one showing of the array output dialog. The dialog applies every change at once
// (the map's array settings, and the data or the table moved onto the table's centre) and closing
// it takes nothing back; the step made when it closes puts back, together, the array settings, the
// table origin and every feature entity the re-centring moved, each entity byte for byte.
//
// The entities' states are kept before the first move of the data only, so a showing that never
// moves the data costs no copies. A showing that changed nothing records nothing.
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/BackGroundInterface.h"

namespace kestrix {

// The map's array output settings, under the names the map gives them, with the table origin.
struct ArrayOutputState {
    LONG rows = 1;
    LONG columns = 1;
    double offsetRow = 0, offsetCol = 0;      // gaps between rows and between columns
    double offsetCWRow = 0, offsetCWCol = 0;  // shifts of the odd rows (X) and the odd columns (Y)
    VARIANT_BOOL simpleDraw = VARIANT_FALSE;
    double originX = 0, originY = 0;
    friend bool operator==(const ArrayOutputState&, const ArrayOutputState&) = default;
};

// The active view's work table.
com::ComPtr<IBackGround> WorkTableOf(IZvApplication* app);

ArrayOutputState ReadArrayOutputState(IZvApplication* app);
// Stores the settings and the origin, announces the change of the array (event 14) and redraws.
void WriteArrayOutputState(IZvApplication* app, const ArrayOutputState& state);

class ArrayOutputRecord {
public:
    // Takes the settings and the origin as they are before the showing.
    explicit ArrayOutputRecord(IZvApplication* app);
    // Records what Record did not; never throws.
    ~ArrayOutputRecord();
    ArrayOutputRecord(const ArrayOutputRecord&) = delete;
    ArrayOutputRecord& operator=(const ArrayOutputRecord&) = delete;

    // Call before every move of the feature data: the first call keeps each feature entity's state.
    void BeforeDataMove();

    // Places the step on the undo stack when the settings, the origin or the data changed.
    void Record();

private:
    struct Kept {
        com::ComPtr<IUxDbEntity> entity;
        com::ComPtr<IUxDbEntity> before;
    };

    com::ComPtr<IZvApplication> app_;
    ArrayOutputState before_;
    std::vector<Kept> kept_;
    bool dataKept_ = false;
    bool recorded_ = false;
};

}  // namespace kestrix
