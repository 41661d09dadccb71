#pragma once
// The localisation tests' own module texts (TestResources.rc), embedded in the test program.
#include "shell/localisation/ResourceCatalogue.h"

namespace shell_test {

const shell::ResourceCatalogue& TestResources();

inline constexpr int kTestDialog = 500;
inline constexpr int kTestMenu = 248;

}  // namespace shell_test
