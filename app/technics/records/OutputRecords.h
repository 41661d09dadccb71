#pragma once
// The output records: what the process types make of one layer (moves, paths with a value per
// vertex, scan lines, commands and parameter carriers), and the messages the machine side hands
// its devices (a 102 record switches an output).
//
// Every record stores its base block first: its parameter list, int32 pointIndex, int32 0, int32
// 4 and four 8-byte zeros (the list followed by exactly 44 bytes). Loading honours the count that
// stands where writers put 4 and passes over that many 8-byte values. The payload of each type
// follows (the table at each class); the enclosing list stores the int16 type id before the
// record, never the record itself.
//
// Records are owned by the OutputRecordList that holds them; a record owns its parameters, its
// polyline and its arrays.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/technics/records/ParamList.h"
#include "app/technics/records/ScanPointList.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ge/Polyline3d.h"

namespace technics {

class Archive;

// Type ids of the records, as the list stores them.
inline constexpr std::int16_t kBareRecord = -1;
inline constexpr std::int16_t kValueRecord = 101;
inline constexpr std::int16_t kCommandRecord = 102;
inline constexpr std::int16_t kCommand2Record = 103;
inline constexpr std::int16_t kIntRecord = 104;
inline constexpr std::int16_t kPointRecord = 201;
inline constexpr std::int16_t kPolylineRecord = 301;
inline constexpr std::int16_t kPolyline3dRecord = 401;
inline constexpr std::int16_t kPointListRecord = 501;
inline constexpr std::int16_t kVertexListRecord = 601;

// Values of a 104 record (OutputIntRecord): the parameter set that the record's params carry.
inline constexpr std::int32_t kPwmFrequencySet = 11001;
inline constexpr std::int32_t kSpeedChangeSet = 11002;
inline constexpr std::int32_t kBacklashSet = 11003;
inline constexpr std::int32_t kEngraveScanSet = 12001;
// The grade-engrave scan and its powers.
inline constexpr std::int32_t kGradeEngraveScanSet = 12002;

// The record of the base type, and the base of every other. Read and Write throw ArchiveError
// (Archive.h) and return 1 otherwise.
class OutputRecord {
public:
    OutputRecord() = default;
    virtual ~OutputRecord() = default;
    OutputRecord(const OutputRecord&) = delete;
    OutputRecord& operator=(const OutputRecord&) = delete;

    virtual int Read(Archive& archive, std::int16_t version);
    virtual int Write(Archive& archive);
    // Numbers the record: stores next and returns it; the polyline records return next plus
    // their number of fit points.
    virtual std::int32_t AssignPointIndex(std::int32_t next);

    std::int32_t typeId = kBareRecord;
    ParamList params;
    std::int32_t pointIndex = -1;

protected:
    explicit OutputRecord(std::int16_t type) : typeId(type) {}
    // The payload of a fixed size after the base block, stored or loaded by the archive's
    // direction (Archive::Transfer). None in the base.
    virtual void TransferPayload(Archive&) {}
};

// 101: double value.
class OutputValueRecord : public OutputRecord {
public:
    OutputValueRecord() : OutputRecord(kValueRecord) {}

    double value = 0.0;

protected:
    void TransferPayload(Archive& archive) override;
};

// 102: int16 code, int32 value. A command to the machine (code 1 value 0 carries the laser
// powers in its parameters), and the message that switches an output.
class OutputCommandRecord : public OutputRecord {
public:
    OutputCommandRecord() : OutputRecord(kCommandRecord) {}

    std::int16_t code = 0;
    std::int32_t value = 0;

protected:
    void TransferPayload(Archive& archive) override;
};

// 103: int16 code, int32 value1, int32 value2; a wait for an input (number, level, time-out).
class OutputCommand2Record : public OutputRecord {
public:
    OutputCommand2Record() : OutputRecord(kCommand2Record) {}

    std::int16_t code = -1;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;

protected:
    void TransferPayload(Archive& archive) override;
};

// 104: int32 value; a parameter-set selector whose parameters carry that set.
class OutputIntRecord : public OutputRecord {
public:
    OutputIntRecord() : OutputRecord(kIntRecord) {}

    std::int32_t value = 0;

protected:
    void TransferPayload(Archive& archive) override;
};

// 201: double x, double y; a move of the lifting axis (x its speed, y its target).
class OutputPointRecord : public OutputRecord {
public:
    OutputPointRecord() : OutputRecord(kPointRecord) {}

    double x = 0.0;
    double y = 0.0;

protected:
    void TransferPayload(Archive& archive) override;
};

// 301: double value, int32 n, n times (x, y, vertex value). A path traced with one value for
// the whole path and one per vertex. Write first makes the vertex values as many as the fit
// points, all 0.0, when their number differs, except that a record without any writes 0.0 for
// each point and stays without; a record without a polyline writes n = 0. Read
// replaces the polyline by one of the n points read (an empty one for n = 0).
class OutputPolylineRecord : public OutputRecord {
public:
    OutputPolylineRecord() : OutputRecord(kPolylineRecord) {}
    int Read(Archive& archive, std::int16_t version) override;
    int Write(Archive& archive) override;
    std::int32_t AssignPointIndex(std::int32_t next) override;
    // After the polyline was set: one vertex value per fit point, all 0.0.
    void SyncVertexValues();

    double value = 0.0;
    std::unique_ptr<ge::Polyline2d> polyline;
    std::vector<double> vertexValues;
};

// 401: double value, int32 n, n times (x, y, z, A, B). Write makes valuesA as many as the fit
// points, each the record's value, and valuesB as many, all 0.0, where their numbers differ.
class OutputPolyline3dRecord : public OutputRecord {
public:
    OutputPolyline3dRecord() : OutputRecord(kPolyline3dRecord) {}
    int Read(Archive& archive, std::int16_t version) override;
    int Write(Archive& archive) override;
    std::int32_t AssignPointIndex(std::int32_t next) override;

    double value = 0.0;
    std::unique_ptr<ge::Polyline3d> polyline;
    std::vector<double> valuesA;
    std::vector<double> valuesB;
};

// 501: doubles d1..d4, int32 n, n pairs. One scan line: d1 the speed, d2 its y, d3 and d4 the
// start and end x with run-in and run-out.
class OutputPointListRecord : public OutputRecord {
public:
    OutputPointListRecord() : OutputRecord(kPointListRecord) {}
    int Read(Archive& archive, std::int16_t version) override;
    int Write(Archive& archive) override;

    double d1 = 0.0;
    double d2 = 0.0;
    double d3 = 0.0;
    double d4 = 0.0;
    ScanPointList pairs;
};

// 601: double value, int32 n, n times (x, y, z, int16 flag, vertex value): 34 bytes a vertex.
// Write makes the vertex values as many as the vertices, all 0.0, when their number differs.
class OutputVertexListRecord : public OutputRecord {
public:
    OutputVertexListRecord() : OutputRecord(kVertexListRecord) {}
    int Read(Archive& archive, std::int16_t version) override;
    int Write(Archive& archive) override;

    double value = 0.0;
    // The vertex flag is each vertex's kind.
    kestrix::VertexArray vertices;
    std::vector<double> vertexValues;
};

// A new record of the class of the type id (-1 gives a bare record); null for any other id.
std::unique_ptr<OutputRecord> CreateOutputRecord(std::int16_t typeId);

}  // namespace technics
