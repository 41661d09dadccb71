/*
 * Collects a scan line's pairs one by one, push_back deciding at each whether two values still
 * describe the line.
 */
#include "app/technics/records/ScanPointList.h"

#include <bit>

namespace technics {

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

ScanPointList::ScanPointList(std::initializer_list<ScanPoint> points) {
    reserve(points.size());
    for (const ScanPoint& point : points) push_back(point);
}

ScanPointList::ScanPointList(const std::vector<ScanPoint>& points) {
    reserve(points.size());
    for (const ScanPoint& point : points) push_back(point);
}

void ScanPointList::push_back(const ScanPoint& point) {
    const std::size_t i = xs_.size();
    if (alternating_) {
        // The first two pairs set the pattern. With 0, 80, 80 the third is compared with
        // pattern_[0] = 0, so 0, 80 are spelled out.
        if (i < 2) {
            pattern_[i] = point.value;
        } else if (!SameBits(point.value, pattern_[i % 2])) {
            SpellOutValues();
        }
    }
    // Tested again, since the value that just broke the pattern must be stored too.
    if (!alternating_) values_.push_back(point.value);
    // Must come last: SpellOutValues writes one value per x already held.
    xs_.push_back(point.x);
}

void ScanPointList::clear() {
    xs_.clear();
    values_.clear();
    alternating_ = true;
}

std::vector<ScanPoint> ScanPointList::ToVector() const {
    std::vector<ScanPoint> points;
    points.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) points.push_back((*this)[i]);
    return points;
}

void ScanPointList::SpellOutValues() {
    values_.reserve(xs_.capacity());
    for (std::size_t i = 0; i < xs_.size(); ++i) values_.push_back(pattern_[i % 2]);
    alternating_ = false;
}

}  // namespace technics
