#pragma once
// The levels of a grade raster: pixels that stay (the mask) get level 0, the pixels within the
// grade width G of the mask a level that rises with their distance d from the nearest mask pixel
// centre, trunc(d x 255 / G), and all others 255. A repair pass then lifts the ramp pixels that
// have no pixel above level 200 anywhere within the grade width.
//
// Both passes give exactly what applying the kernel of all offsets within G (levels d x 255 / G)
// at every boundary pixel would give, but by an exact Euclidean distance transform (a column pass
// and a lower envelope of parabolas per row), so the cost is linear in the pixels whatever G is.
// Rasters are width x height bytes, row 0 at the top.
#include <cstdint>
#include <functional>
#include <vector>

namespace technics {

class GradeRamp {
public:
    // Told the row every kProgressRows rows; answers false to cancel.
    using Progress = std::function<bool(std::int32_t row)>;
    static constexpr std::int32_t kProgressRows = 100;
    // A pass lifts ramp pixels with nothing above this level within the grade width.
    static constexpr std::uint8_t kRepairedAbove = 200;

    // gradePixels: G, the grade width in pixels.
    GradeRamp(std::int32_t width, std::int32_t height, double gradePixels);

    // b = trunc(G + 1): the kernel's offsets run from -b to b - 1.
    std::int32_t Reach() const { return reach_; }
    // The level of a pixel whose squared distance from the mask is squaredDistance (> 0).
    std::uint8_t LevelAt(std::int64_t squaredDistance) const;

    // The mask (1 = stays, 0 = engraved) becomes the levels. False when cancelled; the raster
    // then holds the mask still.
    bool Grade(std::vector<std::uint8_t>& raster, const Progress& progress) const;
    // Ramp pixels of level v (not 0 nor 255, v >= repairStart x 255) with no other pixel above
    // level 200 within G become min(3v, 255). False when cancelled, the levels unchanged.
    bool Repair(std::vector<std::uint8_t>& levels, double repairStart, const Progress& progress) const;

private:
    class NearestFeature;
    bool Within(std::int64_t squaredDistance) const;
    // Another pixel above level 200 lies within G of (row, column).
    bool HasHighNeighbour(const std::vector<std::uint8_t>& levels, std::int32_t row, std::int32_t column) const;

    std::int32_t width_;
    std::int32_t height_;
    double gradePixels_;
    std::int32_t reach_;
};

}  // namespace technics
