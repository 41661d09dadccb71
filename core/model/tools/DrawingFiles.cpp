/*
 * Routes a drawing file to its reader by the end of its name, without looking at the content. The
 * kind is found first and then passed to the read, so a caller can test a name without opening
 * anything.
 */
#include "core/model/tools/DrawingFiles.h"

#include <array>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/model/tools/BitmapReader.h"
#include "core/model/tools/HpglReader.h"
#include "core/model/tools/IllustratorReader.h"
#include "core/model/tools/TextFileReader.h"

namespace ux {

DrawingFileKind DrawingFileKindOf(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, DrawingFileKind>, 3> kExtensions{{
        {".plt", DrawingFileKind::Hpgl},
        {".ai", DrawingFileKind::Illustrator},
        {".bmp", DrawingFileKind::Bitmap},
    }};
    for (const auto& [extension, kind] : kExtensions) {
        // The size check comes first because the unsigned subtraction would wrap for a shorter
        // name; "plan.PLT" has 8 characters, so its last 4 are compared.
        if (fileName.size() >= extension.size() &&
            EqualsIgnoringCase(fileName.substr(fileName.size() - extension.size()), extension))
            return kind;
    }
    return DrawingFileKind::Unknown;
}

DrawingRead ReadDrawingFile(DrawingFileKind kind, const std::filesystem::path& file) {
    switch (kind) {
    case DrawingFileKind::Hpgl:
        return ReadPltFile(file);
    case DrawingFileKind::Illustrator:
        return ReadAiFile(file);
    case DrawingFileKind::Bitmap:
        return ReadBmpFile(file);
    case DrawingFileKind::Unknown:
        break;
    }
    return DrawingRead();
}

bool CanOpenForReading(const std::filesystem::path& file) {
    std::error_code error;
    // With the error code, a missing file gives false instead of an exception.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    return std::ifstream(file, std::ios::binary).is_open();
}

}  // namespace ux
