/*
 * Turns output data into text that can be compared line by line, and makes the bytes to compare.
 * Dump walks the blocks and their records through DumpText, which gathers the lines in one string
 * until Take hands it over. The Build functions fill record lists for WritableFixtures,
 * WrittenBytes sends such lists through the writer into memory, and ReadBytes takes bytes back
 * into an OutputData that Dump can print. Line layout and number format are a contract with
 * g00.py, so a change here needs the same change there.
 */
#include "tests/app/technics/G00TestSupport.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>

#include "app/technics/records/Archive.h"

namespace g00_test {

namespace {

using namespace technics;

// g00.py prints strings longer than this as their length and hash.
constexpr std::size_t kLongString = 64;

// Seventeen significant digits tell any two finite doubles apart, so 0.2 prints as
// 0.20000000000000001 and -0.0 as -0. Infinities and NaNs are printed as their bit pattern
// instead, which keeps the sign and payload that a plain "nan" would lose.
std::string Number(double value) {
    char text[40];
    if (!std::isfinite(value)) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        std::snprintf(text, sizeof text, "bits:%016llx", static_cast<unsigned long long>(bits));
        return text;
    }
    // to_chars writes no terminating zero, so the string is cut at the returned end. The longest
    // results, such as -1.7976931348623157e+308, have 24 characters and fit the buffer.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    return std::string(text, end);
}

// A string of 64 bytes is still written out, one of 65 is reduced to its length and its 64-bit
// FNV-1a hash.
std::string Quoted(const std::string& bytes) {
    char text[64];
    if (bytes.size() > kLongString) {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        // The bytes must be taken as unsigned: a sign-extended byte above 0x7F would flip the
        // upper bits of the hash and give another value.
        for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ull;
        std::snprintf(text, sizeof text, "<%zu bytes fnv1a %016llx>", bytes.size(),
                      static_cast<unsigned long long>(hash));
        return text;
    }
    std::string quoted = "\"";
    for (const unsigned char c : bytes) {
        // Quotes and backslashes are escaped along with the unprintable bytes, so a quote becomes
        // \x22 and a line feed \x0a. The result stays on one line, and its closing quote cannot be
        // mistaken for content.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            std::snprintf(text, sizeof text, "\\x%02x", c);
            quoted += text;
        }
    }
    return quoted + "\"";
}

// Gathers the dump line by line; the caller chooses the indent, which alone shows what belongs to
// what.
class DumpText {
public:
    void Line(const std::string& indent, const std::string& text) { text_ += indent + text + "\n"; }
    void Params(const std::string& indent, const ParamList& params) {
        // The count comes first, so an empty list still leaves a line, "params 0".
        Line(indent, "params " + std::to_string(params.Count()));
        for (const ParamTriple& t : params.Triples())
            Line(indent + "  ", Quoted(t.section) + " " + Quoted(t.key) + " " + Quoted(t.value));
    }
    void Field(const std::string& name, double value) { Line("    ", name + " " + Number(value)); }
    // An argument of a narrower integer type would be ambiguous between this overload and the one
    // for double, which is why Record widens its integers with std::int64_t{...} first.
    void Field(const std::string& name, std::int64_t value) { Line("    ", name + " " + std::to_string(value)); }
    // A counted list of rows of numbers.
    void Rows(const std::string& name, std::size_t count, const std::function<std::string(std::size_t)>& row) {
        Line("    ", name + " " + std::to_string(count));
        for (std::size_t i = 0; i < count; ++i) Line("      ", row(i));
    }
    void Record(const OutputRecord& record);
    // Moves the text out, so it has to be the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Prints the type id, point index and parameters, then the fields of the first class that matches.
// The order of the casts matters if one record class is derived from another: the base class
// tested first would hide the fields of the derived one. A record that matches none of them ends
// after its parameters.
void DumpText::Record(const OutputRecord& record) {
    Line("  ", "record " + std::to_string(record.typeId) + " pointIndex " + std::to_string(record.pointIndex));
    Params("    ", record.params);
    if (const auto* r = dynamic_cast<const OutputValueRecord*>(&record)) {
        Field("value", r->value);
    } else if (const auto* r = dynamic_cast<const OutputCommandRecord*>(&record)) {
        Field("code", std::int64_t{r->code});
        Field("value", std::int64_t{r->value});
    } else if (const auto* r = dynamic_cast<const OutputCommand2Record*>(&record)) {
        Field("code", std::int64_t{r->code});
        Field("value1", std::int64_t{r->value1});
        Field("value2", std::int64_t{r->value2});
    } else if (const auto* r = dynamic_cast<const OutputIntRecord*>(&record)) {
        Field("value", std::int64_t{r->value});
    } else if (const auto* r = dynamic_cast<const OutputPointRecord*>(&record)) {
        Field("x", r->x);
        Field("y", r->y);
    } else if (const auto* r = dynamic_cast<const OutputPolylineRecord*>(&record)) {
        Field("value", r->value);
        // A record without a polyline prints "points 0" instead of dereferencing null.
        const auto points = r->polyline ? r->polyline->points() : std::vector<ge::Point2d>{};
        Rows("points", points.size(), [&](std::size_t i) {
            // vertexValues is indexed by point, so it needs at least as many values as the
            // polyline has points.
            return Number(points[i].x) + " " + Number(points[i].y) + " " + Number(r->vertexValues[i]);
        });
    } else if (const auto* r = dynamic_cast<const OutputPolyline3dRecord*>(&record)) {
        Field("value", r->value);
        const auto points = r->polyline ? r->polyline->points() : std::vector<ge::Point3d>{};
        Rows("points", points.size(), [&](std::size_t i) {
            return Number(points[i].x) + " " + Number(points[i].y) + " " + Number(points[i].z) + " " +
                   Number(r->valuesA[i]) + " " + Number(r->valuesB[i]);
        });
    } else if (const auto* r = dynamic_cast<const OutputPointListRecord*>(&record)) {
        Field("d1", r->d1);
        Field("d2", r->d2);
        Field("d3", r->d3);
        Field("d4", r->d4);
        Rows("pairs", r->pairs.size(),
             [&](std::size_t i) { return Number(r->pairs[i].x) + " " + Number(r->pairs[i].value); });
    } else if (const auto* r = dynamic_cast<const OutputVertexListRecord*>(&record)) {
        Field("value", r->value);
        Rows("vertices", r->vertices.size(), [&](std::size_t i) {
            const auto& v = r->vertices[i];
            return Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + " " + std::to_string(v.kind) + " " +
                   Number(r->vertexValues[i]);
        });
    }
}

// ------------------------------------------------------------------------------------ fixtures
// The same content as the fixtures of g00.py, built as the process types build records.

constexpr const char* kLaser = "TECHPATH_LASER";

// The reference is taken before the pointer moves into the list and stays valid as more records
// are added, because a growing vector moves the pointers and not the records they own.
template <class Record>
Record& Add(OutputRecordList& list, std::int32_t pointIndex) {
    auto record = std::make_unique<Record>();
    record->pointIndex = pointIndex;
    Record& added = *record;
    list.records.push_back(std::move(record));
    return added;
}

OutputRecordList& AddList(OutputRecordLists& lists, std::int16_t coordSystemId) {
    lists.push_back(std::make_unique<OutputRecordList>());
    lists.back()->coordSystemId = coordSystemId;
    lists.back()->blockKind = OutputRecordList::kPathBlock;
    return *lists.back();
}

void BuildEmpty(OutputRecordLists&) {}

// One block with a record for each branch of DumpText::Record, and a plain OutputRecord that
// matches none. Point indices move on by the number of points in a polyline: the path at 5 has
// three points, so the next record is at 8, and the 3D path there has two, so the next is at 10.
void BuildEveryRecord(OutputRecordLists& lists) {
    OutputRecordList& list = AddList(lists, 0);
    list.header.SetParam(kLaser, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK");
    list.header.SetParam(kLaser, "TECHPATH_LAYERCOLORKEY", "10");
    list.header.SetParam("SPLITBLOCK", "BLOCKNUMBER", "0");
    auto& power = Add<OutputCommandRecord>(list, 0);
    power.code = 1;
    power.params.SetParam(kLaser, "LASERPOWER_WORKPOWER", "55.500");
    Add<OutputValueRecord>(list, 1).value = 0.2;
    auto& wait = Add<OutputCommand2Record>(list, 2);
    wait.code = 15;
    wait.value1 = 1;
    wait.value2 = 30;
    auto& speeds = Add<OutputIntRecord>(list, 3);
    speeds.value = 11002;
    speeds.params.SetParam(kLaser, "CHANGSPEED_CFG_STARTSPEED", "12800");
    speeds.params.SetParam(kLaser, "CHANGSPEED_CFG_WORKACC", "1536000");
    auto& pen = Add<OutputPointRecord>(list, 4);
    pen.x = 20.0;
    pen.y = -9999999.0;
    pen.params.SetParam("TECHCODE", "PEN_CONTROL_TYPE", "1");
    auto& path = Add<OutputPolylineRecord>(list, 5);
    path.value = -10000.0;
    // 1e300 and 5e-324, the smallest positive double, show whether coordinates survive unrounded;
    // the -0.0 among the vertex values does the same for the sign of zero.
    path.polyline = std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0, 0}, {10.5, -3.25}, {1e300, 5e-324}});
    path.vertexValues = {0.0, 0.0, -0.0};
    path.params.SetParam(kLaser, "TECHPATH_ENGRAVE", "SCANY");
    auto& path3d = Add<OutputPolyline3dRecord>(list, 8);
    path3d.value = 2.5;
    path3d.polyline = std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>{{1, 2, 3}, {4, 5, 6}});
    auto& scan = Add<OutputPointListRecord>(list, 10);
    scan.d1 = 200.0;
    scan.d2 = 12.75;
    scan.d3 = -1.5;
    scan.d4 = 101.5;
    scan.pairs = {{3.0, 0.0}, {98.0, 255.0}};
    auto& vertices = Add<OutputVertexListRecord>(list, 11);
    vertices.value = 7.0;
    vertices.vertices = {{1.0, 1.0, 0.0, 0}, {2.0, 3.0, 0.5, 1}};
    Add<OutputRecord>(list, 12);
}

// Covers what the single full block does not: a second block, a negative coordinate system id, a
// block with neither header parameters nor records, and a polyline record that is given no
// polyline.
void BuildTwoBlocks(OutputRecordLists& lists) {
    OutputRecordList& first = AddList(lists, 3);
    first.header.SetParam(kLaser, "TECHPATH_LAYERCOLORKEY", "20");
    auto& gas = Add<OutputCommandRecord>(first, 0);
    gas.code = 2;
    gas.value = 1;
    Add<OutputPolylineRecord>(first, 1).value = 50.0;
    AddList(lists, -2);
}

// Covers string contents and lengths: text outside ASCII, an empty section, an empty key, and
// lengths of 254, 255 and 65534 bytes. The three long ones exceed kLongString, so a dump shows
// them as length and hash.
void BuildStrings(OutputRecordLists& lists) {
    OutputRecordList& list = AddList(lists, 0);
    list.header.SetParam("激光", "key", "值");
    auto& record = Add<OutputCommandRecord>(list, 0);
    record.params.SetParam("", "a", std::string(254, 'b'));
    record.params.SetParam(std::string(255, 'c'), "", "d");
    record.params.SetParam("g", "k", std::string(65534, 'e'));
}

}  // namespace

// The number of blocks is not printed; each one opens with its own "block" line, and the closing
// "end" shows that the text is complete.
std::string Dump(const OutputData& data) {
    DumpText text;
    text.Line("", "header " + Quoted(data.header));
    text.Line("", "version " + std::to_string(data.version));
    for (const auto& list : data.lists) {
        text.Line("", "block");
        text.Line("  ", "coordSystemId " + std::to_string(list->coordSystemId));
        text.Line("  ", "blockKind " + std::to_string(list->blockKind));
        text.Params("  ", list->header);
        text.Line("  ", "records " + std::to_string(list->records.size()));
        for (const auto& record : list->records) text.Record(*record);
    }
    text.Line("", "end");
    return text.Take();
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<WritableFixture>& WritableFixtures() {
    static const std::vector<WritableFixture> fixtures = {{"empty", BuildEmpty},
                                                          {"every_record", BuildEveryRecord},
                                                          {"two_blocks", BuildTwoBlocks},
                                                          {"strings", BuildStrings}};
    return fixtures;
}

std::string WrittenBytes(OutputRecordLists& lists) {
    OutputDataWriter writer;
    writer.Begin(Archive::StoreInMemory());
    for (const auto& list : lists) writer.WriteList(*list);
    writer.Close();
    // The bytes are fetched after Close and while the writer still exists, since the archive is
    // reached through it.
    return writer.GetArchive()->StoredBytes();
}

// The span only points into bytes, so the caller's string has to stay unchanged until the call
// returns.
OutputReadResult ReadBytes(const std::string& bytes, OutputData& data) {
    const auto archive =
        Archive::LoadFrom(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return ReadOutputData(*archive, kLaserApplication, data);
}

}  // namespace g00_test
