#pragma once
// The core library's module: its count of live objects and locks, and the base of its classes.
#include "platform/com/Object.h"

namespace ux {

struct UxModule {
    static com::Module& Get();
};

// Base of every class of the core library: the default interface first.
template <class Default, class... Others>
using UxObject = com::Object<UxModule, Default, Others...>;

}  // namespace ux
