// The compact tail of a block's records against record objects: the same records appended both
// ways must store the same bytes, number the same, and read back as the same objects, whatever
// is done to the block afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "app/technics/planning/PlanningSupport.h"
#include "tests/app/technics/G00TestSupport.h"

namespace technics {
namespace {

// A header record, then what the shots and paths of a layer append: commands, a delay, paths of
// none, one and many points with and without vertex values, enough one-point paths to fill more
// than one block of the tail, and one path larger than a block.
std::unique_ptr<OutputRecordList> StoreTestBlock(bool compact) {
    auto list = std::make_unique<OutputRecordList>();
    RecordWriter writer(*list);
    writer.Parameters(11002, {{"CHANGSPEED_CFG_GWACC", "25600"}});
    if (compact) writer.KeepCompact();
    writer.Command(1, 80);
    writer.Delay(1.5);
    writer.Path(kTravelSpeed, {{1.25, -2.5}}, false);
    writer.Path(7.5, {{0, 0}, {3, 4}, {5, 6}}, true);
    writer.Path(2.0, {}, true);
    for (int i = 0; i < 40000; ++i) writer.Path(kTravelSpeed, {{i * 0.5, 1.0}}, false);
    kestrix::PointArray large;
    for (int i = 0; i < 70000; ++i) large.push_back({i * 0.25, -i * 0.5});
    writer.Path(9.0, large, false);
    writer.Command(0, 0);
    return list;
}

std::string StoreTestBytes(std::unique_ptr<OutputRecordList>& list) {
    OutputRecordLists lists;
    lists.push_back(std::move(list));
    std::string bytes = g00_test::WrittenBytes(lists);
    list = std::move(lists.front());
    return bytes;
}

TEST(OutputRecordStore, ACompactTailIsTheSameRecordsAsObjects) {
    struct Case {
        const char* what;
        // Done to both blocks before they are compared again.
        std::function<void(OutputRecordList&)> change;
    };
    const Case cases[] = {
        {"as appended", [](OutputRecordList&) {}},
        {"numbered",
         [](OutputRecordList& list) { EXPECT_EQ(list.AssignPointIndices(10), 10 + 1 + 3 + 40000 + 70000); }},
        {"numbered, then an object appended",
         [](OutputRecordList& list) {
             list.AssignPointIndices(3);
             RecordWriter(list).Point(1, 2, kLaserGroup, "K", "V");
         }},
        {"a record erased", [](OutputRecordList& list) { list.records.erase(list.records.begin() + 3); }},
        {"cleared, then a record appended",
         [](OutputRecordList& list) {
             list.records.clear();
             RecordWriter writer(list);
             writer.KeepCompact();
             writer.Delay(0.5);
         }},
    };
    for (const Case& c : cases) {
        auto objects = StoreTestBlock(false);
        auto compact = StoreTestBlock(true);
        c.change(*objects);
        c.change(*compact);
        ASSERT_EQ(compact->records.size(), objects->records.size()) << c.what;
        EXPECT_EQ(StoreTestBytes(compact), StoreTestBytes(objects)) << c.what;
        // Looked at one by one, the tail has become the objects the plain writer made.
        for (std::size_t i = 0; i < objects->records.size(); ++i) {
            const OutputRecord& expected = *objects->records[i];
            const OutputRecord& made = *compact->records.at(i);
            ASSERT_EQ(made.typeId, expected.typeId) << c.what << " " << i;
            EXPECT_EQ(made.pointIndex, expected.pointIndex) << c.what << " " << i;
            if (const auto* path = dynamic_cast<const OutputPolylineRecord*>(&expected)) {
                const auto& madePath = dynamic_cast<const OutputPolylineRecord&>(made);
                EXPECT_EQ(madePath.vertexValues, path->vertexValues) << c.what << " " << i;
                EXPECT_EQ(madePath.polyline->points().size(), path->polyline->points().size()) << c.what << " " << i;
            }
        }
        EXPECT_EQ(StoreTestBytes(compact), StoreTestBytes(objects)) << c.what;
    }
}

}  // namespace
}  // namespace technics
