#pragma once
// The (x, value) pairs of one scan line, as a 501 record holds them.
//
// An engraved line alternates two values (no power, then the power) over every pair, and a large
// layer holds tens of millions of pairs: its records were mostly these values, and fresh memory
// is what a large layer costs most. So while the values alternate, the list keeps only the x
// positions and the two values; the first value that breaks the pattern spells every value out,
// and from then on the list holds a value per pair. Values are told apart bit for bit, so a -0.0
// or a NaN comes back exactly as it went in and the stored file does not change.
//
// A pair reads back by value (there is no pair object to point at): `list[i].x`, range-for with
// `const ScanPoint&` and front()/back() read as on a vector; a pair is changed only by rebuilding
// the list.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "app/technics/records/LayerMemory.h"

namespace technics {

// One (x, value) pair of a scan line: the power of the stretch that ends at x.
struct ScanPoint {
    double x = 0.0;
    double value = 0.0;
};

class ScanPointList {
public:
    // Reads the pairs in order, each by value.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ScanPoint;
        using difference_type = std::ptrdiff_t;
        using reference = ScanPoint;
        using pointer = void;

        Iterator() = default;
        ScanPoint operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        friend class ScanPointList;
        Iterator(const ScanPointList* list, std::size_t index) : list_(list), index_(index) {}
        const ScanPointList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    ScanPointList() = default;
    ScanPointList(std::initializer_list<ScanPoint> points);
    ScanPointList(const std::vector<ScanPoint>& points);

    std::size_t size() const { return xs_.size(); }
    bool empty() const { return xs_.empty(); }
    ScanPoint operator[](std::size_t i) const { return {xs_[i], ValueAt(i)}; }
    ScanPoint front() const { return (*this)[0]; }
    ScanPoint back() const { return (*this)[size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Room for n pairs; while the values alternate, n x positions are all the list needs.
    void reserve(std::size_t n) { xs_.reserve(n); }
    void push_back(const ScanPoint& point);
    void clear();
    std::vector<ScanPoint> ToVector() const;

private:
    double ValueAt(std::size_t i) const { return alternating_ ? pattern_[i % 2] : values_[i]; }
    // Leaves the alternating form: a value for every pair so far.
    void SpellOutValues();

    std::vector<double, LayerAllocator<double>> xs_;
    // While alternating_, pair i carries pattern_[i % 2] and values_ is empty; otherwise values_
    // holds a value per pair.
    bool alternating_ = true;
    double pattern_[2] = {0.0, 0.0};
    std::vector<double> values_;
};

}  // namespace technics
