/*
 * Defines how each class of record is stored and numbered, and makes records by type id. Read and
 * Write of the base handle the part common to them all, then call TransferPayload for classes with
 * a fixed payload. Classes with a counted payload call the base first and then handle their own
 * fields and elements. Each Read must take fields in exactly the order and width its Write uses,
 * since nothing in the stream marks where a record ends.
 */
#include "app/technics/records/OutputRecords.h"

#include "app/technics/records/Archive.h"

namespace technics {

namespace {

// The base block after the parameter list: the point index, then what the first writers kept
// there: a 0 and four 8-byte values announced by their count.
constexpr std::int32_t kReservedWord = 0;
constexpr std::int32_t kReservedValues = 4;
constexpr std::uint64_t kReservedValueBytes = 8;

// Smallest stored size of one element of each counted payload.
constexpr std::uint64_t kPolylinePointBytes = 3 * 8;
constexpr std::uint64_t kPolyline3dPointBytes = 5 * 8;
constexpr std::uint64_t kScanPointBytes = 2 * 8;
// Three coordinates and the vertex value at 8 bytes each, plus the int16 kind: 34 bytes.
constexpr std::uint64_t kVertexBytes = 4 * 8 + 2;

// Per-vertex values that no longer match their points are made to: `count` copies of `fill`.
void FitValuesToCount(std::vector<double>& values, std::size_t count, double fill) {
    // Nothing is kept on a mismatch: 3 values against 4 points become 4 copies of fill.
    if (values.size() != count) values.assign(count, fill);
}

}  // namespace

// ------------------------------------------------------------------------------------------ base

int OutputRecord::Read(Archive& archive, std::int16_t version) {
    params.Read(archive, version);
    pointIndex = archive.ReadInt32();
    archive.ReadInt32();
    const std::int32_t reservedValues = archive.ReadInt32();
    // The stored count decides how far to skip, 32 bytes for the 4 values Write puts there; zero
    // or a negative count skips nothing. The product is taken in 64 bits, so a large count does
    // not wrap.
    if (reservedValues > 0) archive.Skip(static_cast<std::uint64_t>(reservedValues) * kReservedValueBytes);
    TransferPayload(archive);
    return 1;
}

int OutputRecord::Write(Archive& archive) {
    params.Write(archive);
    archive.WriteInt32(pointIndex);
    archive.WriteInt32(kReservedWord);
    archive.WriteInt32(kReservedValues);
    for (int i = 0; i < kReservedValues; ++i) archive.WriteDouble(0.0);
    TransferPayload(archive);
    return 1;
}

// A record without points uses up no number, so the record after it gets the same index.
std::int32_t OutputRecord::AssignPointIndex(std::int32_t next) {
    pointIndex = next;
    return next;
}

// ------------------------------------------------------------------------- fixed-size payloads

void OutputValueRecord::TransferPayload(Archive& archive) { archive.Transfer(value); }

// The order of the transfers is the stored order for loading and writing alike; changing it would
// make existing files read wrongly.
void OutputCommandRecord::TransferPayload(Archive& archive) {
    archive.Transfer(code);
    archive.Transfer(value);
}

void OutputCommand2Record::TransferPayload(Archive& archive) {
    archive.Transfer(code);
    archive.Transfer(value1);
    archive.Transfer(value2);
}

void OutputIntRecord::TransferPayload(Archive& archive) { archive.Transfer(value); }

void OutputPointRecord::TransferPayload(Archive& archive) {
    archive.Transfer(x);
    archive.Transfer(y);
}

// ------------------------------------------------------------------------------------ polylines

int OutputPolylineRecord::Read(Archive& archive, std::int16_t version) {
    OutputRecord::Read(archive, version);
    value = archive.ReadDouble();
    // The count is held against the bytes left at 24 bytes a point before any array is sized by
    // it, so a damaged count cannot ask for a huge allocation.
    const std::uint32_t count = archive.ReadCount(kPolylinePointBytes);
    std::vector<ge::Point2d> points(count);
    vertexValues.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        points[i].x = archive.ReadDouble();
        points[i].y = archive.ReadDouble();
        vertexValues[i] = archive.ReadDouble();
    }
    // Set only when all points are in. If a read throws earlier, the record is half filled, and
    // the list reader drops it without storing it.
    polyline = std::make_unique<ge::Polyline2d>(std::move(points));
    return 1;
}

int OutputPolylineRecord::Write(Archive& archive) {
    OutputRecord::Write(archive);
    archive.WriteDouble(value);
    const std::size_t count = polyline ? polyline->points().size() : 0;
    // A path made without vertex values stores zeros and stays without: a layer of shots holds
    // a million one-point paths, and an array for each would be a million more blocks.
    const bool zeros = vertexValues.empty();
    // Writing can change the record: vertex values whose number differs from the points are
    // replaced by zeros for good.
    if (!zeros) FitValuesToCount(vertexValues, count, 0.0);
    archive.WriteInt32(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ge::Point2d& point = polyline->points()[i];
        archive.WriteDouble(point.x);
        archive.WriteDouble(point.y);
        archive.WriteDouble(zeros ? 0.0 : vertexValues[i]);
    }
    return 1;
}

std::int32_t OutputPolylineRecord::AssignPointIndex(std::int32_t next) {
    pointIndex = next;
    // The index names the record's first point, and the next record goes on after its last: 3
    // points numbered from 5 give 8. A record without a polyline uses none.
    return next + (polyline ? polyline->numFitPoints() : 0);
}

// Values already held are overwritten, not only added to; without a polyline the array ends up
// empty.
void OutputPolylineRecord::SyncVertexValues() { vertexValues.assign(polyline ? polyline->points().size() : 0, 0.0); }

int OutputPolyline3dRecord::Read(Archive& archive, std::int16_t version) {
    OutputRecord::Read(archive, version);
    value = archive.ReadDouble();
    const std::uint32_t count = archive.ReadCount(kPolyline3dPointBytes);
    std::vector<ge::Point3d> points(count);
    valuesA.resize(count);
    valuesB.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        points[i].x = archive.ReadDouble();
        points[i].y = archive.ReadDouble();
        points[i].z = archive.ReadDouble();
        valuesA[i] = archive.ReadDouble();
        valuesB[i] = archive.ReadDouble();
    }
    polyline = std::make_unique<ge::Polyline3d>(std::move(points));
    return 1;
}

int OutputPolyline3dRecord::Write(Archive& archive) {
    OutputRecord::Write(archive);
    archive.WriteDouble(value);
    const std::size_t count = polyline ? polyline->points().size() : 0;
    // An empty array counts as a mismatch here, unlike in the flat polyline, and is filled for
    // good. The first array falls back to the record's own value: with value 2.5 and 3 points it
    // becomes 2.5 three times. The second falls back to 0.
    FitValuesToCount(valuesA, count, value);
    FitValuesToCount(valuesB, count, 0.0);
    archive.WriteInt32(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ge::Point3d& point = polyline->points()[i];
        archive.WriteDouble(point.x);
        archive.WriteDouble(point.y);
        archive.WriteDouble(point.z);
        archive.WriteDouble(valuesA[i]);
        archive.WriteDouble(valuesB[i]);
    }
    return 1;
}

std::int32_t OutputPolyline3dRecord::AssignPointIndex(std::int32_t next) {
    pointIndex = next;
    return next + (polyline ? polyline->numFitPoints() : 0);
}

// ---------------------------------------------------------------------- scan lines and vertices

int OutputPointListRecord::Read(Archive& archive, std::int16_t version) {
    OutputRecord::Read(archive, version);
    d1 = archive.ReadDouble();
    d2 = archive.ReadDouble();
    d3 = archive.ReadDouble();
    d4 = archive.ReadDouble();
    // Emptied before the count is read, so a refused count leaves no pairs of an earlier load
    // behind.
    pairs.clear();
    const std::uint32_t count = archive.ReadCount(kScanPointBytes);
    pairs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double x = archive.ReadDouble();
        pairs.push_back({x, archive.ReadDouble()});
    }
    return 1;
}

int OutputPointListRecord::Write(Archive& archive) {
    OutputRecord::Write(archive);
    archive.WriteDouble(d1);
    archive.WriteDouble(d2);
    archive.WriteDouble(d3);
    archive.WriteDouble(d4);
    archive.WriteInt32(static_cast<std::int32_t>(pairs.size()));
    for (const ScanPoint& pair : pairs) {
        archive.WriteDouble(pair.x);
        archive.WriteDouble(pair.value);
    }
    return 1;
}

int OutputVertexListRecord::Read(Archive& archive, std::int16_t version) {
    OutputRecord::Read(archive, version);
    value = archive.ReadDouble();
    const std::uint32_t count = archive.ReadCount(kVertexBytes);
    // Both arrays get the same length, as the loop fills them side by side from one interleaved
    // stream.
    vertices.resize(count);
    vertexValues.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        kestrix::Vertex& vertex = vertices[i];
        vertex.x = archive.ReadDouble();
        vertex.y = archive.ReadDouble();
        vertex.z = archive.ReadDouble();
        vertex.kind = archive.ReadInt16();
        vertexValues[i] = archive.ReadDouble();
    }
    return 1;
}

int OutputVertexListRecord::Write(Archive& archive) {
    OutputRecord::Write(archive);
    archive.WriteDouble(value);
    // The loop below indexes the values by vertex, so a shorter array would be read past its end
    // without this.
    FitValuesToCount(vertexValues, vertices.size(), 0.0);
    archive.WriteInt32(static_cast<std::int32_t>(vertices.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        archive.WriteDouble(vertices[i].x);
        archive.WriteDouble(vertices[i].y);
        archive.WriteDouble(vertices[i].z);
        archive.WriteInt16(vertices[i].kind);
        archive.WriteDouble(vertexValues[i]);
    }
    return 1;
}

// --------------------------------------------------------------------------------------- factory

std::unique_ptr<OutputRecord> CreateOutputRecord(std::int16_t typeId) {
    // A class whose id has no case here can be written but not loaded again, because the list
    // reader turns the null into an ArchiveError. The tail of the record store needs the value,
    // command and polyline cases, and uses their results without a null check.
    switch (typeId) {
    case kBareRecord:
        return std::make_unique<OutputRecord>();
    case kValueRecord:
        return std::make_unique<OutputValueRecord>();
    case kCommandRecord:
        return std::make_unique<OutputCommandRecord>();
    case kCommand2Record:
        return std::make_unique<OutputCommand2Record>();
    case kIntRecord:
        return std::make_unique<OutputIntRecord>();
    case kPointRecord:
        return std::make_unique<OutputPointRecord>();
    case kPolylineRecord:
        return std::make_unique<OutputPolylineRecord>();
    case kPolyline3dRecord:
        return std::make_unique<OutputPolyline3dRecord>();
    case kPointListRecord:
        return std::make_unique<OutputPointListRecord>();
    case kVertexListRecord:
        return std::make_unique<OutputVertexListRecord>();
    default:
        return nullptr;
    }
}

}  // namespace technics
