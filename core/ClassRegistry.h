#pragma once
// The core library's class table: every creatable class with its identifier and ProgID
// ("Ux.<Class>.1" and the version-independent "Ux.<Class>").
#include "platform/com/Server.h"

namespace ux {

const com::ServerDescription& UxServer();

}  // namespace ux
