#pragma once
// A uniform grid over the boxes of many contours, so that "which contours may come near this
// box" costs the few cells the box covers instead of a walk over every contour. The lead-line
// calculation asks it for the containers of a contour, the neighbours of a candidate's check
// curves and the contours a lead point may lie in.
#include <cstdint>
#include <vector>

namespace kestrix {

struct ContourBox {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;

    bool Meets(const ContourBox& other) const {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
    ContourBox Grown(double by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
};

class ContourGrid {
public:
    // Indexes the boxes by their position in the list.
    explicit ContourGrid(const std::vector<ContourBox>& boxes);

    // The indexes of the boxes that meet `box`, ascending, each once.
    void Near(const ContourBox& box, std::vector<int32_t>& hits) const;

private:
    int32_t Column(double x) const;
    int32_t Row(double y) const;

    std::vector<ContourBox> boxes_;
    double originX_ = 0.0, originY_ = 0.0, cell_ = 1.0;
    int32_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<int32_t>> cells_;
    mutable std::vector<uint32_t> seen_;  // the query stamp each box was last met with
    mutable uint32_t stamp_ = 0;
};

}  // namespace kestrix
