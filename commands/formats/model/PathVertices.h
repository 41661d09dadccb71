#pragma once
// The vertices of a path item: x, y and kind of each, in one block. A document of a hundred
// thousand paths holds every one of them until the import ends, and a Vertex's 32 bytes (with a
// height that no path has, and padding) made the paths most of what an import needs; here a vertex
// takes 18 bytes. Vertices are handed out as Vertex values, with height 0.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "commands/base/geometry/GeometryTypes.h"

namespace kestrix {

class PathVertices {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Vertex;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Vertex;

        const_iterator(const PathVertices* list, size_t index) : list_(list), index_(index) {}
        Vertex operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const PathVertices* list_;
        size_t index_;
    };

    PathVertices() = default;
    explicit PathVertices(const VertexArray& list);
    PathVertices(const PathVertices& other);
    PathVertices& operator=(const PathVertices& other);
    PathVertices(PathVertices&& other) noexcept;
    PathVertices& operator=(PathVertices&& other) noexcept;
    ~PathVertices() = default;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    Vertex operator[](size_t index) const;
    Vertex front() const { return (*this)[0]; }
    Vertex back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // The height is not kept.
    void push_back(const Vertex& vertex);
    void reserve(size_t count);
    void shrink_to_fit();
    // Empties the list and frees its block.
    void clear();
    // Moves every vertex.
    void Translate(double dx, double dy);
    VertexArray ToArray() const;

private:
    // The block holds the capacity's x, y pairs, then its kinds.
    void Reallocate(size_t count);
    double* Points() const { return reinterpret_cast<double*>(block_.get()); }
    int16_t* Kinds() const { return reinterpret_cast<int16_t*>(block_.get() + 16 * size_t{capacity_}); }

    std::unique_ptr<std::byte[]> block_;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace kestrix
