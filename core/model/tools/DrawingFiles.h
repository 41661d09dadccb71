#pragma once
// Which reader a drawing file goes to, decided by the extension at the end of its name.
#include <filesystem>
#include <string_view>

#include "core/model/tools/DrawingContents.h"

namespace ux {

enum class DrawingFileKind { Unknown, Hpgl, Illustrator, Bitmap };

// ".plt" HPGL, ".ai" Illustrator text, ".bmp" bitmap, in any case; only the end of the name
// counts, so a folder called "my.aircraft" or a name like "plan.plt.txt" is no drawing file.
DrawingFileKind DrawingFileKindOf(std::string_view fileName);

// The reader of the kind; an unknown kind reads as a file with nothing in it.
DrawingRead ReadDrawingFile(DrawingFileKind kind, const std::filesystem::path& file);

// True when the file is a regular file that can be opened for reading.
bool CanOpenForReading(const std::filesystem::path& file);

}  // namespace ux
