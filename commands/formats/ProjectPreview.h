#pragma once
// The picture of a project file in the preview dialogs while no format handler reads project
// files: a private core application reads the file, and every entity on a feature layer becomes
// an object item in its layer's line colour. The current drawing is never touched.
//
// The items hold their entities, which draw through their map, so the private application lives
// as long as the preview does. Creating it makes it the core's current application; the host's
// application is made current again at once, so that services the core looks up through the
// current application (the SHX outlines) stay the host's.
#include <string>

#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

// Whether the path names a project file (extension uxp or ux1, any case).
bool IsProjectFile(const std::string& path);

class ProjectPreview {
public:
    ~ProjectPreview();

    // Reads the file into items (appended); false, with nothing appended and no error info left
    // behind, when the core cannot read it. Failed core calls on a file it did read raise the
    // wrapper's error.
    bool Read(const std::string& path, IZvApplication* host, GeoEntityList& items);
    // Ends the private application. The items that Read gave must be freed first.
    void Close();

private:
    com::ComPtr<IZvApplication> application_;
};

}  // namespace kestrix
