#pragma once
// What the drawing-file readers find in a file before any entity is made of it: outlines of
// straight and Bezier runs, pictures decoded from the file and pictures to be loaded from a file,
// all placed in millimetres with y up. Plain values, so that each reader stands on its own and
// the entities are made in one place (ImportedEntities.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ux {

struct MapPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

enum class RunKind { Straight, Bezier };

// A straight run holds its vertices; a Bezier run holds one chain: the start point, then three
// points per cubic segment.
struct CurveRun {
    RunKind kind = RunKind::Straight;
    std::vector<MapPoint> points;
};

// The geometry of one entity: a single run is the curve itself, several become a composite curve.
struct Outline {
    std::vector<CurveRun> runs;
};

struct MapBox {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
};

// A picture held inside the drawing file, as the rows of a packed DIB: bottom row first, each row
// padded to a multiple of 4 bytes, 24-bit pixels in blue, green, red order.
struct RasterPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t bitsPerPixel = 0;
    std::vector<std::uint8_t> rows;
    MapBox box;
};

// A picture that its own file holds, placed with its lower left corner at the origin.
struct PictureFile {
    std::filesystem::path file;
    double width = 0.0;
    double height = 0.0;
};

using DrawingItem = std::variant<Outline, RasterPicture, PictureFile>;

// The items in the order the file gives them, or why the file could not be read.
struct DrawingRead {
    std::vector<DrawingItem> items;
    std::optional<std::string> failure;  // what is wrong, when the file could not be read

    bool Succeeded() const { return !failure.has_value(); }
    static DrawingRead Failed(std::string why) {
        DrawingRead read;
        read.failure = std::move(why);
        return read;
    }
    static DrawingRead CannotRead(const std::filesystem::path& file) {
        return Failed("The file " + file.string() + " cannot be opened or read.");
    }
    static DrawingRead Damaged(const std::filesystem::path& file, std::string_view what) {
        return Failed("The file " + file.string() + " is damaged: " + std::string(what) + ".");
    }
};

// A piece of a file's text for a message: at most 40 characters, control characters as "?".
std::string QuoteForMessage(std::string_view text);

}  // namespace ux
