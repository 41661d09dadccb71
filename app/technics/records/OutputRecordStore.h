#pragma once
// The records of one block: record objects, followed by a compact tail.
//
// A layer of shots makes millions of records without parameters, and an object for each (with
// its polyline and its place in the array) costs about 90 bytes a record and as many blocks of
// the heap, more than the time of writing them out. Such records can therefore be appended in a
// compact form: values (101), commands (102) and paths (301) without parameters, a few dozen
// bytes each in large blocks. Writing and numbering the records read the tail as it is. Anything
// that looks at the records one by one (iteration, at, back, indexing, erase) first turns the tail
// into record objects, identical to those the appending would have made otherwise, so every
// reader sees ordinary records; so does appending an object, which keeps the order.
//
// The store is not safe for concurrent readers while a tail is left: the first look turns it
// into objects.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/technics/records/OutputRecords.h"
#include "commands/base/geometry/GeometryTypes.h"

namespace technics {

class Archive;

class OutputRecordStore {
public:
    using Objects = std::vector<std::unique_ptr<OutputRecord>>;

    OutputRecordStore();
    ~OutputRecordStore();
    OutputRecordStore(OutputRecordStore&&) noexcept;
    OutputRecordStore& operator=(OutputRecordStore&&) noexcept;

    // ------------------------------------------------------------- the records one by one
    void push_back(std::unique_ptr<OutputRecord> record);
    std::size_t size() const { return objects_.size() + tailCount_; }
    bool empty() const { return size() == 0; }
    void clear();

    std::unique_ptr<OutputRecord>& at(std::size_t i) { return Expanded().at(i); }
    const std::unique_ptr<OutputRecord>& at(std::size_t i) const { return Expanded().at(i); }
    std::unique_ptr<OutputRecord>& operator[](std::size_t i) { return Expanded()[i]; }
    const std::unique_ptr<OutputRecord>& operator[](std::size_t i) const { return Expanded()[i]; }
    std::unique_ptr<OutputRecord>& back() { return Expanded().back(); }
    const std::unique_ptr<OutputRecord>& back() const { return Expanded().back(); }
    Objects::iterator begin() { return Expanded().begin(); }
    Objects::iterator end() { return Expanded().end(); }
    Objects::const_iterator begin() const { return Expanded().begin(); }
    Objects::const_iterator end() const { return Expanded().end(); }
    Objects::iterator erase(Objects::const_iterator at) { return Expanded().erase(at); }

    // ------------------------------------------------------------------- the compact tail
    // A value record (101) without parameters.
    void AppendValue(double value);
    // A command record (102) without parameters.
    void AppendCommand(std::int16_t code, std::int32_t value);
    // A path record (301) without parameters; with vertexValues it gets one 0.0 per point when
    // it becomes an object (the stored bytes are the same either way).
    void AppendPath(double value, const kestrix::PointArray& points, bool vertexValues);

    // ------------------------------------------------------------------ whole-block work
    // Every path record (301) with at least one fit point, objects and tail alike, in record
    // order, without turning the tail into objects: visit(position, first point, last point,
    // number of points).
    void VisitPaths(
        const std::function<void(std::size_t, const ge::Point2d&, const ge::Point2d&, std::size_t)>& visit) const;
    // Numbers every record as OutputRecord::AssignPointIndex does, from next on; the next number.
    std::int32_t AssignPointIndices(std::int32_t next);
    // Each record behind its int16 type id, in order.
    void Write(Archive& archive) const;

private:
    struct TailEntry;
    template <class Visit>
    void VisitTail(Visit&& visit) const;
    std::uint8_t* TailSpace(std::size_t bytes);
    // The objects, with the tail turned into objects first.
    Objects& Expanded() const;
    void DropTail() const;

    mutable Objects objects_;
    // The tail's bytes in blocks that never move once filled; tailCount_ records.
    mutable std::vector<std::vector<std::uint8_t>> tail_;
    mutable std::size_t tailCount_ = 0;
    // The fit points of the tail's paths.
    mutable std::size_t tailPoints_ = 0;
    // The first tailNumbered_ entries are numbered on from tailFirstIndex_; the rest have none.
    mutable std::size_t tailNumbered_ = 0;
    mutable std::int32_t tailFirstIndex_ = -1;
};

}  // namespace technics
