/*
 * Keeps the records of a block as objects followed by a tail of packed bytes. The Append functions
 * add to the tail, and VisitTail decodes it entry by entry for writing, numbering lookups and path
 * visits. Access to single records goes through Expanded, which moves the whole tail into objects_
 * and empties it. Objects therefore always precede the tail, and the two together give the record
 * order. The members are mutable because this conversion also happens behind const access.
 */
#include "app/technics/records/OutputRecordStore.h"

#include <algorithm>
#include <cstring>

#include "app/technics/records/Archive.h"

namespace technics {

namespace {

// A tail entry: uint8 kind, then by kind: a value record's double; a command's int16 code and
// int32 value; a path's double value, uint32 n and n times (double x, double y). Numbers are
// copied as the machine holds them. The point indices are not stored: numbering gives every entry
// of the tail its number in turn, so the first numbered entry's number says them all.
enum TailKind : std::uint8_t { kTailValue, kTailCommand, kTailPath, kTailPathWithValues };

constexpr std::size_t kTailHead = 1;
// A path of one point takes 13 + 16 = 29 bytes, so a block of 1048576 bytes has room for 36157 of
// them.
constexpr std::size_t kTailPathHead = kTailHead + 8 + 4;
constexpr std::size_t kTailPoint = 2 * 8;
// Blocks of the tail: large enough that a layer of shots needs few of them.
constexpr std::size_t kTailBlockBytes = std::size_t{1} << 20;
constexpr std::int32_t kUnnumbered = -1;

// Entries are packed without padding, so a double may start at an odd address; memcpy copies it
// where a cast pointer would need alignment.
template <class T>
std::uint8_t* PutTail(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof(T));
    return at + sizeof(T);
}

template <class T>
T TailValueAt(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

// One decoded tail entry with its point index.
struct OutputRecordStore::TailEntry {
    std::uint8_t kind = kTailValue;
    std::int32_t pointIndex = kUnnumbered;
    double number = 0.0;
    std::int16_t code = 0;
    std::int32_t value = 0;
    bool vertexValues = false;
    std::uint32_t pointCount = 0;
    // Points into a block of the tail, so it holds only until the tail is dropped; Fill copies the
    // points out.
    const std::uint8_t* points = nullptr;

    std::int16_t TypeId() const {
        return kind == kTailValue ? kValueRecord : kind == kTailCommand ? kCommandRecord : kPolylineRecord;
    }

    ge::Point2d PointAt(std::uint32_t i) const {
        const std::uint8_t* at = points + i * kTailPoint;
        return {TailValueAt<double>(at), TailValueAt<double>(at + 8)};
    }

    // Gives the record of the entry's class what the entry holds. A polyline of as many points is
    // reused, so that one scratch record serves a whole tail of one-point paths without the heap.
    void Fill(OutputRecord& record) const {
        // Parameters and vertex values are left alone, as the tail holds neither; a caller that
        // wants vertex values adds them afterwards.
        record.pointIndex = pointIndex;
        if (kind == kTailValue) {
            static_cast<OutputValueRecord&>(record).value = number;
        } else if (kind == kTailCommand) {
            auto& command = static_cast<OutputCommandRecord&>(record);
            command.code = code;
            command.value = value;
        } else {
            auto& path = static_cast<OutputPolylineRecord&>(record);
            path.value = number;
            if (path.polyline && path.polyline->numFitPoints() == static_cast<int>(pointCount)) {
                for (std::uint32_t i = 0; i < pointCount; ++i)
                    path.polyline->setFitPointAt(static_cast<int>(i), PointAt(i));
            } else {
                kestrix::PointArray copied(pointCount);
                for (std::uint32_t i = 0; i < pointCount; ++i) copied[i] = PointAt(i);
                path.polyline = std::make_unique<ge::Polyline2d>(std::move(copied));
            }
        }
    }
};

OutputRecordStore::OutputRecordStore() = default;
OutputRecordStore::~OutputRecordStore() = default;
OutputRecordStore::OutputRecordStore(OutputRecordStore&&) noexcept = default;
OutputRecordStore& OutputRecordStore::operator=(OutputRecordStore&&) noexcept = default;

void OutputRecordStore::push_back(std::unique_ptr<OutputRecord> record) { Expanded().push_back(std::move(record)); }

void OutputRecordStore::clear() {
    objects_.clear();
    DropTail();
}

// ---------------------------------------------------------------------------------------- tail

std::uint8_t* OutputRecordStore::TailSpace(std::size_t bytes) {
    // An entry never spans two blocks, which lets VisitTail decode each block alone. Room is
    // judged by capacity, so the resize below does not reallocate. An entry above the block size
    // gets a block of its own: a path of 70000 points needs 1120013 bytes.
    if (tail_.empty() || tail_.back().capacity() - tail_.back().size() < bytes) {
        tail_.emplace_back().reserve(std::max(kTailBlockBytes, bytes));
    }
    std::vector<std::uint8_t>& block = tail_.back();
    const std::size_t at = block.size();
    block.resize(at + bytes);
    // The entry counts from here on although its bytes are still zero, so the caller must fill all
    // of them before the tail is visited.
    ++tailCount_;
    return block.data() + at;
}

void OutputRecordStore::AppendValue(double value) {
    std::uint8_t* at = TailSpace(kTailHead + 8);
    at = PutTail(at, kTailValue);
    PutTail(at, value);
}

void OutputRecordStore::AppendCommand(std::int16_t code, std::int32_t value) {
    std::uint8_t* at = TailSpace(kTailHead + 2 + 4);
    at = PutTail(at, kTailCommand);
    at = PutTail(at, code);
    PutTail(at, value);
}

void OutputRecordStore::AppendPath(double value, const kestrix::PointArray& points, bool vertexValues) {
    std::uint8_t* at = TailSpace(kTailPathHead + points.size() * kTailPoint);
    // The running sum lets AssignPointIndices step past the whole tail without decoding it.
    tailPoints_ += points.size();
    at = PutTail(at, vertexValues ? kTailPathWithValues : kTailPath);
    at = PutTail(at, value);
    at = PutTail(at, static_cast<std::uint32_t>(points.size()));
    for (const ge::Point2d& point : points) {
        at = PutTail(at, point.x);
        at = PutTail(at, point.y);
    }
}

// Calls visit for each entry in the order of appending. The step from one entry to the next
// follows from its kind and point count, so the layout here must match what the Append functions
// put down.
template <class Visit>
void OutputRecordStore::VisitTail(Visit&& visit) const {
    std::size_t position = 0;
    std::int32_t next = tailFirstIndex_;
    for (const std::vector<std::uint8_t>& block : tail_) {
        const std::uint8_t* at = block.data();
        const std::uint8_t* const end = at + block.size();
        while (at < end) {
            TailEntry entry;
            entry.kind = *at;
            at += kTailHead;
            if (entry.kind == kTailCommand) {
                entry.code = TailValueAt<std::int16_t>(at);
                entry.value = TailValueAt<std::int32_t>(at + 2);
                at += 2 + 4;
            } else {
                entry.number = TailValueAt<double>(at);
                at += 8;
                if (entry.kind != kTailValue) {
                    entry.vertexValues = entry.kind == kTailPathWithValues;
                    entry.pointCount = TailValueAt<std::uint32_t>(at);
                    entry.points = at + 4;
                    at += 4 + entry.pointCount * kTailPoint;
                }
            }
            // Only paths use up numbers. Numbered from 10, a path of 3 points, a value and a path
            // of 2 points get 10, 13 and 13, and the next number is 15. Entries appended after the
            // numbering keep kUnnumbered.
            if (position++ < tailNumbered_) {
                entry.pointIndex = next;
                next += static_cast<std::int32_t>(entry.pointCount);
            }
            visit(entry);
        }
    }
}

OutputRecordStore::Objects& OutputRecordStore::Expanded() const {
    if (tailCount_ == 0) return objects_;
    objects_.reserve(objects_.size() + tailCount_);
    VisitTail([this](const TailEntry& entry) {
        std::unique_ptr<OutputRecord> record = CreateOutputRecord(entry.TypeId());
        entry.Fill(*record);
        // Has to follow Fill, because the number of zeros is taken from the polyline that Fill has
        // just set.
        if (entry.vertexValues) static_cast<OutputPolylineRecord&>(*record).SyncVertexValues();
        objects_.push_back(std::move(record));
    });
    DropTail();
    return objects_;
}

// The first index may keep its old value: with tailNumbered_ at 0, VisitTail gives it to no entry.
void OutputRecordStore::DropTail() const {
    tail_.clear();
    tailCount_ = 0;
    tailPoints_ = 0;
    tailNumbered_ = 0;
}

// ------------------------------------------------------------------------------- whole block

std::int32_t OutputRecordStore::AssignPointIndices(std::int32_t next) {
    for (const auto& record : objects_) next = record->AssignPointIndex(next);
    // The tail is numbered by remembering where it starts. Its entries get their numbers when
    // VisitTail decodes them, so millions of entries cost no pass here.
    tailFirstIndex_ = next;
    tailNumbered_ = tailCount_;
    return next + static_cast<std::int32_t>(tailPoints_);
}

void OutputRecordStore::VisitPaths(
    const std::function<void(std::size_t, const ge::Point2d&, const ge::Point2d&, std::size_t)>& visit) const {
    std::size_t position = 0;
    for (const auto& record : objects_) {
        const auto* path = dynamic_cast<const OutputPolylineRecord*>(record.get());
        if (path && path->polyline && path->polyline->numFitPoints() > 0) {
            const std::vector<ge::Point2d>& points = path->polyline->points();
            visit(position, points.front(), points.back(), points.size());
        }
        // Records that are not visited count as well, so the position is the record's index in the
        // store: a value followed by a path reports the path at 1.
        ++position;
    }
    VisitTail([&](const TailEntry& entry) {
        if (entry.kind != kTailValue && entry.kind != kTailCommand && entry.pointCount > 0)
            visit(position, entry.PointAt(0), entry.PointAt(entry.pointCount - 1), entry.pointCount);
        ++position;
    });
}

void OutputRecordStore::Write(Archive& archive) const {
    for (const auto& record : objects_) {
        archive.WriteInt16(static_cast<std::int16_t>(record->typeId));
        record->Write(archive);
    }
    // One scratch record per class serves the whole tail. Their parameters and vertex values stay
    // empty, and a polyline record without vertex values writes zeros, so both kinds of path come
    // out alike.
    OutputValueRecord value;
    OutputCommandRecord command;
    OutputPolylineRecord path;
    VisitTail([&](const TailEntry& entry) {
        OutputRecord& record = entry.kind == kTailValue     ? static_cast<OutputRecord&>(value)
                               : entry.kind == kTailCommand ? static_cast<OutputRecord&>(command)
                                                            : static_cast<OutputRecord&>(path);
        entry.Fill(record);
        archive.WriteInt16(static_cast<std::int16_t>(record.typeId));
        record.Write(archive);
    });
}

}  // namespace technics
