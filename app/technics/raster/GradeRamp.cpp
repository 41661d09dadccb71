#include "app/technics/raster/GradeRamp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace technics {

namespace {

constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();
// Column distances are kept in 16 bits; farther ones count as beyond the grade width.
constexpr std::int32_t kLongestReach = 65534;

}  // namespace

// Squared distances to the nearest feature pixel, exact up to the reach: first, per column, the
// distance in rows to the nearest feature (kept only up to the reach), then per row the lower
// envelope of the parabolas (x - q)² + g(q)² of the columns q that have a feature within reach.
class GradeRamp::NearestFeature {
public:
    template <class IsFeature>
    NearestFeature(std::int32_t width, std::int32_t height, std::int32_t reach, IsFeature&& isFeature)
        : width_(width), none_(static_cast<std::uint16_t>(std::clamp(reach, 0, kLongestReach) + 1)),
          rows_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        for (std::int32_t r = 0; r < height; ++r) {
            std::uint16_t* row = Column(r);
            const std::uint16_t* above = r > 0 ? Column(r - 1) : nullptr;
            for (std::int32_t c = 0; c < width; ++c) {
                const std::size_t at =
                    static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c);
                row[c] = isFeature(at) ? 0 : above ? Closer(above[c] + 1, none_) : none_;
            }
        }
        for (std::int32_t r = height - 2; r >= 0; --r) {
            std::uint16_t* row = Column(r);
            const std::uint16_t* below = Column(r + 1);
            for (std::int32_t c = 0; c < width; ++c) row[c] = Closer(below[c] + 1, row[c]);
        }
        sites_.resize(static_cast<std::size_t>(width));
        heights_.resize(static_cast<std::size_t>(width));
        starts_.resize(static_cast<std::size_t>(width));
    }

    // The squared distances of row r's pixels, kFar where no feature is within reach.
    void Row(std::int32_t r, std::vector<std::int64_t>& out) {
        out.assign(static_cast<std::size_t>(width_), kFar);
        const std::uint16_t* g = Column(r);
        std::int32_t k = -1;
        for (std::int32_t q = 0; q < width_; ++q) {
            if (g[q] >= none_) continue;
            const std::int64_t f = static_cast<std::int64_t>(g[q]) * g[q];
            double s = -std::numeric_limits<double>::infinity();
            while (k >= 0) {
                const std::int64_t v = sites_[k];
                s = static_cast<double>(f + std::int64_t{q} * q - heights_[k] - v * v) /
                    (2.0 * static_cast<double>(q - v));
                if (s > starts_[k]) break;
                --k;
                s = -std::numeric_limits<double>::infinity();
            }
            ++k;
            sites_[k] = q;
            heights_[k] = f;
            starts_[k] = s;
        }
        if (k < 0) return;
        std::int32_t j = 0;
        for (std::int32_t x = 0; x < width_; ++x) {
            while (j < k && starts_[j + 1] < x) ++j;
            const std::int64_t dx = x - sites_[j];
            out[static_cast<std::size_t>(x)] = dx * dx + heights_[j];
        }
    }

private:
    // The smaller, in int arithmetic so that one past the largest column distance cannot wrap.
    static std::uint16_t Closer(int a, int b) { return static_cast<std::uint16_t>(std::min(a, b)); }
    std::uint16_t* Column(std::int32_t r) {
        return rows_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
    }

    std::int32_t width_;
    std::uint16_t none_;                 // column distance meaning "no feature within reach"
    std::vector<std::uint16_t> rows_;    // per pixel: rows to the nearest feature in its column
    std::vector<std::int32_t> sites_;    // the envelope's parabolas: their column,
    std::vector<std::int64_t> heights_;  // their squared column distance,
    std::vector<double> starts_;         // and where each starts to be the lowest
};

GradeRamp::GradeRamp(std::int32_t width, std::int32_t height, double gradePixels)
    : width_(width), height_(height), gradePixels_(gradePixels), reach_(static_cast<std::int32_t>(gradePixels + 1)) {}

// The kernel's test and level, on the same double values, so that both give the same bytes.
bool GradeRamp::Within(std::int64_t squaredDistance) const {
    return squaredDistance != kFar && std::sqrt(static_cast<double>(squaredDistance)) <= gradePixels_;
}

std::uint8_t GradeRamp::LevelAt(std::int64_t squaredDistance) const {
    if (!Within(squaredDistance)) return 255;
    const double d = std::sqrt(static_cast<double>(squaredDistance));
    return static_cast<std::uint8_t>(std::min(static_cast<std::int32_t>(d * 255 / gradePixels_), 255));
}

bool GradeRamp::Grade(std::vector<std::uint8_t>& raster, const Progress& progress) const {
    NearestFeature nearest(width_, height_, reach_, [&raster](std::size_t at) { return raster[at] != 0; });
    std::vector<std::uint8_t> levels(raster.size(), 255);
    std::vector<std::int64_t> distances;
    for (std::int32_t r = 0; r < height_; ++r) {
        if (r % kProgressRows == 0 && progress && !progress(r)) return false;
        nearest.Row(r, distances);
        const std::size_t first = static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
        for (std::int32_t c = 0; c < width_; ++c) {
            const std::int64_t d = distances[static_cast<std::size_t>(c)];
            levels[first + static_cast<std::size_t>(c)] = d == 0 ? 0 : LevelAt(d);
        }
    }
    raster.swap(levels);
    return true;
}

bool GradeRamp::HasHighNeighbour(const std::vector<std::uint8_t>& levels, std::int32_t row, std::int32_t column) const {
    const auto high = [&](std::int32_t dy, std::int32_t dx) {
        const std::int32_t r = row + dy, c = column + dx;
        if (r < 0 || r >= height_ || c < 0 || c >= width_ || (dx == 0 && dy == 0)) return false;
        return Within(std::int64_t{dx} * dx + std::int64_t{dy} * dy) &&
               levels[static_cast<std::size_t>(r) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(c)] >
                   kRepairedAbove;
    };
    // Almost always a direct neighbour answers; a lone high pixel needs the whole kernel.
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (high(dy, dx)) return true;
        }
    }
    for (std::int32_t dy = -reach_; dy < reach_; ++dy) {
        for (std::int32_t dx = -reach_; dx < reach_; ++dx) {
            if (high(dy, dx)) return true;
        }
    }
    return false;
}

bool GradeRamp::Repair(std::vector<std::uint8_t>& levels, double repairStart, const Progress& progress) const {
    const auto candidate = [repairStart](std::uint8_t v) { return v != 0 && v != 255 && v >= repairStart * 255; };
    if (std::none_of(levels.begin(), levels.end(), candidate)) return !progress || progress(0);
    NearestFeature nearest(width_, height_, reach_, [&levels](std::size_t at) { return levels[at] > kRepairedAbove; });
    std::vector<std::uint8_t> repaired(levels);
    std::vector<std::int64_t> distances;
    for (std::int32_t r = 0; r < height_; ++r) {
        if (r % kProgressRows == 0 && progress && !progress(r)) return false;
        nearest.Row(r, distances);
        const std::size_t first = static_cast<std::size_t>(r) * static_cast<std::size_t>(width_);
        for (std::int32_t c = 0; c < width_; ++c) {
            const std::uint8_t v = levels[first + static_cast<std::size_t>(c)];
            if (!candidate(v)) continue;
            const bool found =
                v > kRepairedAbove ? HasHighNeighbour(levels, r, c) : Within(distances[static_cast<std::size_t>(c)]);
            if (!found) repaired[first + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::min(3 * v, 255));
        }
    }
    levels.swap(repaired);
    return true;
}

}  // namespace technics
