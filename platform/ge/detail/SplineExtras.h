#pragma once
// The weights and fit points of a spline, kept behind one pointer that stays null while the spline
// has neither: the cubic spans of glyph outlines (non-rational, no fit points) come by the hundred
// thousand, and two empty lists made each of them 48 bytes larger.
#include <memory>
#include <vector>

#include "platform/ge/Point2d.h"

namespace ge::detail {

class SplineExtras {
public:
    SplineExtras() = default;
    SplineExtras(const SplineExtras& other) : data_(other.data_ ? std::make_unique<Data>(*other.data_) : nullptr) {}
    SplineExtras& operator=(const SplineExtras& other) {
        if (this != &other) data_ = other.data_ ? std::make_unique<Data>(*other.data_) : nullptr;
        return *this;
    }
    SplineExtras(SplineExtras&&) noexcept = default;
    SplineExtras& operator=(SplineExtras&&) noexcept = default;
    ~SplineExtras() = default;

    const std::vector<double>& weights() const { return data_ ? data_->weights : Empty().weights; }
    const std::vector<Point2d>& fitPoints() const { return data_ ? data_->fitPoints : Empty().fitPoints; }
    // The lists to change; made on first use.
    std::vector<double>& weights() { return Made().weights; }
    std::vector<Point2d>& fitPoints() { return Made().fitPoints; }

    void setWeights(std::vector<double> weights) {
        if (weights.empty() && !data_) return;
        Made().weights = std::move(weights);
        DropWhenEmpty();
    }
    void clearFitPoints() {
        if (!data_) return;
        data_->fitPoints.clear();
        DropWhenEmpty();
    }

private:
    struct Data {
        std::vector<double> weights;
        std::vector<Point2d> fitPoints;
    };
    static const Data& Empty() {
        static const Data kEmpty;
        return kEmpty;
    }
    Data& Made() {
        if (!data_) data_ = std::make_unique<Data>();
        return *data_;
    }
    void DropWhenEmpty() {
        if (data_ && data_->weights.empty() && data_->fitPoints.empty()) data_.reset();
    }

    std::unique_ptr<Data> data_;
};

}  // namespace ge::detail
