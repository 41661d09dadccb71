#pragma once
// The project file: a compound file with one stream (named after the key, "UX" when there is
// none) holding the version, the view's visible bounds, the map's record, the work table's record
// and an end value.
#include "core/interfaces/MapInterfaces.h"
#include "core/model/view/UxView.h"

namespace ux {

struct ProjectParts {
    IUxMap* map;
    UxView* view;
};

// The whole project is put together in memory first; the file is written only when that
// succeeded, and replaces the previous file only once it is complete. A project file marked
// read-only is not replaced: STG_E_ACCESSDENIED, with a description saying so.
HRESULT WriteProjectFile(BSTR fileName, BSTR key, LONG version, const ProjectParts& parts);

// Reads the project only when all of it reads: a damaged, truncated or foreign file fails and
// leaves the view and the document as they were. The file's own version goes to the nested reads.
HRESULT ReadProjectFile(BSTR fileName, BSTR key, const ProjectParts& parts);

}  // namespace ux
