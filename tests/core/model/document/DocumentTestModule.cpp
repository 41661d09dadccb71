// The map is made only by the application object; its tests compile it in and so need the core
// library's module object of their own.
#include "core/base/UxModule.h"

namespace ux {

com::Module& UxModule::Get() {
    static com::Module module;
    return module;
}

}  // namespace ux
