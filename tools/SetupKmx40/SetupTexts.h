#pragma once
// The numbered texts of the setup tool, in Chinese when the system's language is 2052 and in
// English otherwise. The numbers are those the controller tools share; this tool has its own
// wording for them.
#include <QString>

#include "tools/SetupKmx40/SetupTextNumbers.h"

namespace setupkmx {

QString SetupTextOf(int number);

}  // namespace setupkmx
