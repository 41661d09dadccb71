#pragma once
// The image type codes: the numbers under which the image kit knows its file formats, and the
// code that a file's extension names.
#include <string_view>

namespace ux {

// The code of a file extension, given without its dot and compared without regard to case
// ("bmp" 1, "gif" 2, "jpg" and "jpeg" 3, "png" 4, ... "ras" 15); 0 for anything else, which
// lets the kit try every format it knows.
int ImageTypeFromExtension(std::string_view extension);

}  // namespace ux
