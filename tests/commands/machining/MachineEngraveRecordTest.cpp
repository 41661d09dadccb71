// The machine-engrave entity's record: its exact layout, round trips, the end marker, and what a
// damaged record does (fails with an error and leaves the entity as it was).
#include <cstring>

#include "core/base/StoredValues.h"
#include "platform/com/ErrorInfo.h"
#include "tests/commands/machining/MachiningFixture.h"

namespace kestrix_test {
namespace {

using EngraveRecord = MachiningTest;

// Builds the expected record value by value, in the stream-value encoding.
struct RecordBuilder {
    // Each value is a two-byte type tag followed by its raw bytes, so an I2 takes 4 bytes, an I4
    // takes 6, an R8 takes 10 and a UI1 takes 3. The block size cut off in a later test is counted
    // from these.
    Bytes bytes;
    template <class T>
    RecordBuilder& Put(VARTYPE type, T value) {
        Raw(&type, 2);
        return Raw(&value, sizeof value);
    }
    RecordBuilder& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    RecordBuilder& I2(int16_t v) { return Put(VT_I2, v); }
    RecordBuilder& I4(int32_t v) { return Put(VT_I4, v); }
    RecordBuilder& R8(double v) { return Put(VT_R8, v); }
    RecordBuilder& UI1(uint8_t v) { return Put(VT_UI1, v); }
    // A nested object goes in as its own record, with no tag or length of its own in front.
    RecordBuilder& Record(IUnknown* object) {
        const Bytes record = RecordOf(object);
        return Raw(record.data(), record.size());
    }
};

// The nested geometry and attribute records are taken from the entity under test, so the layout
// test pins their place in the record but not their inner layout.
com::ComPtr<IUnknown> GeometryOf(kestrix::UxDbMachineEngrave* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    return geometry.As<IUnknown>();
}

com::ComPtr<IUnknown> AttributesOf(kestrix::UxDbMachineEngrave* entity) {
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    return attributes.As<IUnknown>();
}

TEST_F(EngraveRecord, TheDefaultEntityWritesTheRecordValueByValue) {
    const auto entity = Engrave();
    RecordBuilder expected;
    expected.I4(0).Record(GeometryOf(entity.Get()).Get()).I2(-1).R8(0.0).I2(-1);
    // The 1 says that an attribute list follows; an entity whose list was set to null has no list
    // to read back.
    expected.I4(1).Record(AttributesOf(entity.Get()).Get());
    expected.I4(0).I4(0).I2(-1).I4(0).I2(3).I2(0).I2(0).I4(0).I2(0).I4(1).I4(1).R8(0.0).R8(0.0).R8(0.0);
    // The last four values form the extension block: a UI1 0 announces two more R8 values, and the
    // UI1 1 ends the record.
    expected.I4(0).UI1(0).R8(0.0).R8(0.0).UI1(1);
    EXPECT_EQ(RecordOf(entity->DefaultInterface()), expected.bytes);
}

com::ComPtr<kestrix::UxDbMachineEngrave> FilledEntity() {
    // The values differ from those of a new entity, so a field lost in a round trip changes the
    // bytes. The fractions used, such as 0.25 and -0.75, are exact in binary.
    auto entity = MachiningTest::EngraveOn(MachiningTest::Square(0, 0, 10),
                                           {{5, -2}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}});
    // A second item of another class makes the record hold a path of mixed classes: a polyline,
    // then a line.
    MachiningTest::PathSet(entity.Get())->Add(Line({1, 1}, {2, 2}).Get());
    entity->put_ImportPoint(Point({5, -2}).Get());
    entity->put_ExportPoint(Point({5, 2}).Get());
    entity->put_ImportPointParam(0.5);
    entity->put_OutPrintDir(VARIANT_FALSE);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_RowOffset(1.5);
    entity->put_OffsetCWRow(0.25);
    entity->put_OffsetCWCol(-0.75);
    entity->put_RotateAngle(30);
    entity->put_FillMode(1);
    entity->put_AlignPosition(5);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    attributes->SetAttrib(com::Bstr(u"Lead_nInOutType"), com::Bstr(u"0"));
    return entity;
}

TEST_F(EngraveRecord, AFilledEntityReadsBackEqualAndTheFillValuesComeBackAsNew) {
    const auto source = FilledEntity();
    // The fill angle, the gap and the edge flag are not carried by the record: the copy below has
    // the same bytes as the source and yet shows the construction values 0, 0.1 and true.
    source->put_FillAngle(45);
    source->put_FillGap(2);
    source->put_OutEdge(VARIANT_FALSE);
    const Bytes record = RecordOf(source->DefaultInterface());
    const auto copy = Engrave();
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(copy->Read(stream.Get(), 1000), S_OK);
    // Read must stop exactly at the end of its own record, or whatever follows in the same stream
    // would be read from the wrong place.
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    EXPECT_EQ(RecordOf(copy->DefaultInterface()), record);
    EXPECT_EQ(PathCount(copy.Get()), 2);
    // The starting values differ from the expected ones, so a getter that writes nothing is
    // noticed.
    double angle = -1, gap = -1;
    VARIANT_BOOL edge = 0;
    copy->get_FillAngle(&angle);
    copy->get_FillGap(&gap);
    copy->get_OutEdge(&edge);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(gap, 0.1);
    EXPECT_EQ(edge, VARIANT_TRUE);
}

TEST_F(EngraveRecord, ReadingReplacesThePathItems) {
    const Bytes record = RecordOf(FilledEntity()->DefaultInterface());
    const auto target = EngraveOn(Square(0, 0, 1), {{0, 0}, {1, 1}});
    // The target already holds two items, as many as the record. A Read that appended would give
    // 4, and one that kept the old items would start at (0, 0) and not at (5, -2).
    PathSet(target.Get())->Add(Line({0, 0}, {3, 3}).Get());
    ASSERT_EQ(target->Read(com::CreateMemoryStream(record).Get(), 1000), S_OK);
    EXPECT_EQ(PathCount(target.Get()), 2);
    EXPECT_EQ(PathPoints(target.Get()).front(), (XY{5, -2}));
}

TEST_F(EngraveRecord, AMarkerOfOneEndsTheRecordAndKeepsTheOffsets) {
    const auto source = Engrave();
    Bytes record = RecordOf(source->DefaultInterface());
    // The extension block is UI1 0, two R8 values and UI1 1: cut it down to a UI1 1.
    const size_t block = 3 + 2 * 10 + 3;
    // The block is 3 + 20 + 3 = 26 bytes; it comes off and 3 bytes go on, so the record gets 23
    // bytes shorter.
    record.resize(record.size() - block);
    // The tag is stored low byte first: the type, a zero byte, then the value 1.
    const uint8_t end[] = {VT_UI1, 0, 1};
    record.insert(record.end(), std::begin(end), std::end(end));
    const auto target = Engrave();
    // The source's offsets are 0, so 7 and 8 can survive only if Read leaves these two fields
    // alone when the marker ends the record early.
    target->put_OffsetCWRow(7);
    target->put_OffsetCWCol(8);
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(target->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    double row = 0, column = 0;
    target->get_OffsetCWRow(&row);
    target->get_OffsetCWCol(&column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 8);
}

TEST_F(EngraveRecord, WithoutAttributeFlagTheEntityHasNoListAndWithoutPointsKeepsItsOwn) {
    const auto source = Engrave();
    // With a null list the record carries no attributes. The target starts with a list of its own
    // and must lose it, whereas the import point it already has stays.
    source->put_UxAttribute(nullptr);
    const Bytes record = RecordOf(source->DefaultInterface());
    const auto target = Engrave();
    target->put_ImportPoint(Point({4, 4}).Get());
    ASSERT_EQ(target->Read(com::CreateMemoryStream(record).Get(), 1000), S_OK);
    EXPECT_FALSE(AttributesOf(target.Get()));
    // The kept point is checked through the record's size because the getter reports no lead point
    // on a point geometry. A stored point adds 6 bytes, the size of one tagged I4, and its own
    // record.
    EXPECT_EQ(RecordOf(target->DefaultInterface()).size(), record.size() + 6 + RecordOf(Point({4, 4}).Get()).size());
}

TEST_F(EngraveRecord, EveryCutOfARecordFailsAndLeavesTheEntityAsItWas) {
    // The filled entity is used so that cuts also fall inside path items, attributes and lead
    // points. Read must therefore not leave a partly read entity behind, however late the data
    // runs out.
    const Bytes record = RecordOf(FilledEntity()->DefaultInterface());
    const auto target = Engrave();
    core_test::ExpectTruncatedRecordsFail(target->DefaultInterface(), record);
}

// A record names the class of each path item; only a stored geometry of this process is made.
TEST_F(EngraveRecord, APathItemOfAClassThatIsNoStoredGeometryFailsTheRead) {
    const Bytes good = RecordOf(EngraveOn(Square(0, 0, 10), {{0, 0}, {1, 1}})->DefaultInterface());
    const std::u16string polylineId = u"Ux.UxGePolyline2d.1";
    struct ClassCase {
        const char* name;
        std::u16string progId;
    };
    const ClassCase cases[] = {
        {"an entity class", u"Kestrix.UxDbGCode.1"},
        {"an unknown class", u"Nowhere.Nothing.1"},
        {"a set", u"Ux.Set.1"},
    };
    const auto* raw = reinterpret_cast<const uint8_t*>(polylineId.data());
    // The class name is looked up as raw two-byte characters, so the test need not know how many
    // bytes come before it.
    const auto at = std::search(good.begin(), good.end(), raw, raw + polylineId.size() * 2);
    ASSERT_NE(at, good.end());
    for (const ClassCase& c : cases) {
        // The BSTR: a 4-byte byte count (terminator included) before the text.
        Bytes bad(good.begin(), at - 4);
        // The count covers the terminator too: "Ux.Set.1" has 8 characters, which gives 8 * 2 + 2
        // = 18.
        const uint32_t size = static_cast<uint32_t>(c.progId.size() * 2 + 2);
        bad.insert(bad.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size) + 4);
        const auto* text = reinterpret_cast<const uint8_t*>(c.progId.data());
        bad.insert(bad.end(), text, text + c.progId.size() * 2);
        // The tail begins right after the old text, at its terminator, which now ends the new
        // name. Apart from the name and its count the record stays intact, so only the class can
        // make Read fail.
        bad.insert(bad.end(), at + polylineId.size() * 2, good.end());
        const auto target = Engrave();
        // Taken before the failing Read, so that any field it had already replaced shows up as a
        // difference.
        const Bytes before = RecordOf(target->DefaultInterface());
        EXPECT_TRUE(FAILED(target->Read(com::CreateMemoryStream(bad).Get(), 1000))) << c.name;
        EXPECT_FALSE(com::TakeErrorDescription().empty()) << c.name;
        EXPECT_EQ(RecordOf(target->DefaultInterface()), before) << c.name;
    }
}

}  // namespace
}  // namespace kestrix_test
