// The barcode entities: defaults from and back to Default.ini, the stored record and its damage,
// regeneration with the transforms replayed, drawing, bounds, queries and the serial number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/interfaces/ExternAttribInterface.h"
#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/core/base/ArrayCountCases.h"
#include "tests/core/model/view/RecordingDisplay.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"
#include "tests/extensions/barcode/MatrixTestSupport.h"

namespace {

using barcode_test::BoundOf;
using barcode_test::ExpectRectNear;
using core_test::Make;
using core_test::MakePoint;
using core_test::RecordOf;
using marrowby::BarcodeSettings;
using marrowby::BarRect;
using marrowby::UxDb2DBarCode;
using marrowby::UxDbBarCode;

// Checks the linear and the 2D barcode entity directly, without an application. Settings start
// from Default.ini, Regenerate turns them into outlines and writes them back to the file, and
// edits change the outlines while adding to a list of transforms that the next Regenerate replays.
// Many tests therefore measure the bounds after an edit, rebuild or reread the entity, and expect
// the same bounds again. Failure tests compare the stored record before and after, so a refused
// read must leave the target as it was. The order of calls matters: a move before the first
// regeneration is not recorded.
com::ComPtr<IUxGeLineSeg2d> Segment(double x1, double y1, double x2, double y2) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x1, y1, x2, y2);
    return line;
}

// The entity as its identity, for the helpers that take any object.
template <class T>
IUnknown* Id(const com::ComPtr<T>& entity) {
    return entity->Identity();
}

// A new entity of the class that read the whole record.
template <class T>
com::ComPtr<T> ReadInto(const core_test::Bytes& record) {
    auto entity = com::MakeObject<T>();
    auto stream = com::CreateMemoryStream(record);
    EXPECT_EQ(entity->Read(stream.Get(), 0), S_OK);
    // Nothing may be left over: a reader that stopped short would leave whatever follows in a
    // larger stream out of step.
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    return entity;
}

// The call has two effects that tests rely on: the entity gets outlines, so later moves are
// recorded, and its settings are written to Default.ini.
template <class T>
com::ComPtr<T> Regenerated() {
    auto entity = com::MakeObject<T>();
    entity->Regenerate();
    return entity;
}

// Bounds of the whole array of copies, where BoundOf gives those of the single symbol.
BarRect ArrayBoundOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(entity->GetArrayBound(bound.Put()), S_OK);
    return barcode_test::RectOf(bound.Get());
}

// "NAME=value" of the pair at the index.
std::string Attribute(IExternAttrib* list, LONG index) {
    com::Bstr name, value;
    list->GetAttrib(index, name.Out(), value.Out());
    return name.Utf8() + "=" + value.Utf8();
}

// Next takes its index as a VARIANT; the tests pass it as a 32-bit integer.
VARIANT IndexVariant(LONG value) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// ---- Defaults ----

TEST(BarcodeDefaults, ANewEntityTakesItsSectionAndARegenerationWritesItBack) {
    barcode_test::WriteOption("BarCode", "BarCodeType", "5");
    barcode_test::WriteOption("BarCode", "BarWidth", "0.3333");
    barcode_test::WriteOption("BarCode", "BarText", "");
    barcode_test::WriteOption("BarCode", "CurNum", "42");
    barcode_test::WriteOption("2DBarCode", "BarCodeType", "2");
    barcode_test::WriteOption("2DBarCode", "SpaceWidth", "3");
    const auto linear = com::MakeObject<UxDbBarCode>();
    const auto matrix = com::MakeObject<UxDb2DBarCode>();
    EXPECT_EQ(linear->Settings().barCodeType, 5);
    EXPECT_EQ(linear->Settings().barText, "12345");  // an empty value counts as missing
    // The serial number starts from the CurNum key of the section.
    EXPECT_EQ(linear->Settings().serialNum, "42");
    EXPECT_EQ(linear->Settings().quietZone, 10);
    EXPECT_EQ(matrix->Settings().barCodeType, 0);  // DataMatrix whatever the file says
    // The 2D quiet zone is read from SpaceWidth, so the key and the setting go by different names.
    EXPECT_EQ(matrix->Settings().quietZone, 3);
    // Construction reads the settings but builds no symbol; outlines appear with the first
    // Regenerate.
    EXPECT_EQ(linear->Outlines(), nullptr);
    linear->Regenerate();
    // Sizes go back with three decimals, so 0.3333 from the file returns as 0.333.
    EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarWidth"), "0.333");
    EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarText"), "12345");
}

TEST(BarcodeDefaults, ALongDefaultTextComesBackWhole) {
    // Two hundred characters are enough to show a text cut short by a small buffer, on the way in
    // or on the way out.
    const std::string text(200, '7');
    barcode_test::WriteOption("BarCode", "BarText", text);
    const auto linear = com::MakeObject<UxDbBarCode>();
    EXPECT_EQ(linear->Settings().barText, text);
    linear->Regenerate();
    EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarText"), text);
}

TEST(BarcodeDefaults, OneDefaultRegenerationLeavesTheSizesInTheFile) {
    // The entity is thrown away at once; the test is about what its regeneration left in the file.
    Regenerated<UxDbBarCode>();
    EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarWidth"), "0.330");
    EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarHeight"), "1.400");
}

// ---- Properties ----

TEST(BarcodeProperties, FlagsKeepTheirSixteenBitsAndOutEdgeOnlyTakesTrue) {
    const auto entity = com::MakeObject<UxDbBarCode>();
    IUxDbEntity* e = entity.Get();
    EXPECT_EQ(e->put_bFill(VARIANT_TRUE), S_OK);
    // VARIANT_TRUE is -1 in sixteen bits, and the setting keeps that value instead of turning it
    // into 1.
    EXPECT_EQ(entity->Settings().bFill, -1);
    VARIANT_BOOL flag = 0;
    e->get_bFill(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // 1 is not VARIANT_TRUE, so this does not switch the setting on.
    e->put_OutEdge(1);
    EXPECT_EQ(entity->Settings().outEdge, 0);
    UXDBTYPE type{};
    e->get_type(&type);
    EXPECT_EQ(type, UxDbCustomType);
    EXPECT_EQ(e->Draw2(nullptr, nullptr, 0, 0, 0, 0, 0), E_NOTIMPL);
    CLSID clsid{};
    entity->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_UxDbBarCode);
    // The start value 7 proves that the call writes its answer: 0 here, and 1 once the serial
    // number is switched on, as the serial test shows.
    LONG more = 7;
    entity->IsContinue(&more);
    EXPECT_EQ(more, 0);
}

TEST(BarcodeProperties, AttributesAndGeometryAnswerAsTheOutputSideReadsThem) {
    for (const bool linear : {true, false}) {
        com::ComPtr<IUxDbEntity> entity;
        if (linear)
            entity = com::MakeObject<UxDbBarCode>();
        else
            entity = com::MakeObject<UxDb2DBarCode>();
        com::ComPtr<IExternAttrib> list;
        ASSERT_EQ(entity->get_UxAttribute(list.Put()), S_OK);
        // The pairs are checked by index, so their order is part of what is fixed here. OUTBOUND
        // is the one that differs between the two classes.
        EXPECT_EQ(Attribute(list.Get(), 0), "ISFILL=1");
        EXPECT_EQ(Attribute(list.Get(), 1), "FILLANGLE=0.000000");
        EXPECT_EQ(Attribute(list.Get(), 2), "FILLSTEP=0.100000");
        EXPECT_EQ(Attribute(list.Get(), 3), linear ? "OUTBOUND=1" : "OUTBOUND=0");
        entity->Move(5, 5);
        com::ComPtr<IUxGeEntity2d> geometry;
        ASSERT_EQ(entity->get_Geometry(geometry.Put()), S_OK);
        // Both start at 1, so the zeros below must have been written by the call. The geometry is
        // a point at the origin even after the move.
        double x = 1, y = 1;
        geometry.As<IUxGePoint2d>()->get(&x, &y);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
    }
}

// ---- Transforms and regeneration ----

TEST(BarcodeTransforms, AMoveBeforeTheFirstRegenerationRecordsNothing) {
    const auto entity = com::MakeObject<UxDbBarCode>();
    entity->Move(3, 4);
    EXPECT_TRUE(entity->Settings().transforms.empty());
    // A rotation is recorded even without outlines, unlike the move above.
    entity->Rotate(MakePoint(0, 0).Get(), 90);
    EXPECT_EQ(entity->Settings().transforms.size(), 1u);
}

// Code 128 takes texts of any length, so the symbol becomes wider as its text grows, which the
// replay test uses.
constexpr std::int32_t kCode128B = 12;

TEST(BarcodeTransforms, ARegenerationReplaysEveryTransformInOrder) {
    const auto entity = com::MakeObject<UxDbBarCode>();
    entity->Settings().barCodeType = kCode128B;
    entity->Regenerate();
    const BarRect atOrigin = BoundOf(entity.Get());
    entity->Move(10, 20);
    const auto centre = MakePoint(10, 20);
    entity->Rotate(centre.Get(), 90);
    // The recorded centre is the entity's own: the caller's point may change afterwards.
    centre->set(500, 500);
    // A quarter turn about (10, 20) takes the moved point (10 + x, 20 + y) to (10 - y, 20 + x). A
    // symbol of 0 to 30 by 0 to 10 would end at 0 to 10 by 20 to 50. The first term below is 10 -
    // y1 written out through the height.
    const BarRect placed = BoundOf(entity.Get());
    ExpectRectNear(
        placed, {10 - (atOrigin.y1 - atOrigin.y0) - atOrigin.y0, 20 + atOrigin.x0, 10 - atOrigin.y0, 20 + atOrigin.x1});
    entity->Regenerate();
    ExpectRectNear(BoundOf(entity.Get()), placed);
    ASSERT_EQ(entity->Settings().transforms.size(), 2u);
    // A longer text grows the symbol from the same corner.
    entity->Settings().barText = "1234567890";
    entity->Regenerate();
    const BarRect longer = BoundOf(entity.Get());
    // After the quarter turn the length of the symbol runs along y. The side at x1 comes from its
    // old lower edge and stays, while y1 moves out with the longer text.
    EXPECT_NEAR(longer.x1, placed.x1, 1e-9);
    EXPECT_GT(longer.y1, placed.y1);
}

TEST(BarcodeTransforms, ScalingAndMirroringReplayToo) {
    const auto entity = Regenerated<UxDb2DBarCode>();
    const BarRect atOrigin = BoundOf(entity.Get());
    entity->Scale(MakePoint(0, 0).Get(), 2, 3);
    entity->mirror(Segment(0, 0, 0, 1).Get());
    const BarRect changed = BoundOf(entity.Get());
    // The scale is applied first and the mirror about the y axis then swaps left and right. Bounds
    // of 1 to 4 both ways become 2 to 8 by 3 to 12, and after the mirror -8 to -2 by 3 to 12.
    ExpectRectNear(changed, {-2 * atOrigin.x1, 3 * atOrigin.y0, -2 * atOrigin.x0, 3 * atOrigin.y1});
    entity->Regenerate();
    ExpectRectNear(BoundOf(entity.Get()), changed);
}

// The bounds of every outline, in order.
std::vector<BarRect> OutlineBounds(ISet* outlines) {
    std::vector<BarRect> bounds;
    LONG count = 0;
    // A missing set gives an empty list, so callers must check for that themselves or a comparison
    // of two empty lists would pass.
    if (outlines) outlines->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> outline;
        outlines->GetAt(i, outline.Put());
        bounds.push_back(marrowby::barcode::BoundsOf(outline.Get()));
    }
    return bounds;
}

// Two hundred edits of every kind, about changing points: the list stays a few records long, and a
// rebuild puts every outline (bars, cells and glyph curves) where the edits left it.
template <class T>
void ExpectManyEditsToFoldIntoAFewRecords() {
    const auto entity = com::MakeObject<T>();
    entity->Settings().bShowText = 1;  // the 2D class has no text line
    // Needed before the loop, whose first edit is a move and would otherwise go unrecorded.
    entity->Regenerate();
    std::size_t longest = 0;
    for (int i = 0; i < 200; ++i) {
        // The kind of edit repeats after 5 steps and the offset after 7, so within 35 steps each
        // kind has met each offset.
        const double at = i % 7;
        switch (i % 5) {
        case 0:
            entity->Move(3.5, -1.25);
            break;
        case 1:
            entity->Rotate(MakePoint(at, -at / 2).Get(), 17.0 + i);
            break;
        case 2:
            // Unequal factors between rotations add a skew, which one rotation with one scale
            // cannot express. This is what makes folding hard and why more than one record may
            // remain.
            entity->Scale(MakePoint(1, 2).Get(), 1.01, 0.995);
            break;
        case 3:
            entity->mirror(Segment(0, at, 1, at + 2).Get());
            break;
        case 4:
            entity->Scale(MakePoint(-3, at).Get(), 0.99, 0.99);
            break;
        }
        // The length is sampled after each edit, so a list that grew and was shortened only at the
        // end would still be caught.
        longest = std::max(longest, entity->Settings().transforms.size());
    }
    EXPECT_LE(longest, 5u);
    // The edited bounds are taken before the rebuild, since Regenerate replaces these outlines
    // with ones made from the settings and the folded list.
    const std::vector<BarRect> edited = OutlineBounds(entity->Outlines());
    ASSERT_FALSE(edited.empty());
    entity->Regenerate();
    const std::vector<BarRect> rebuilt = OutlineBounds(entity->Outlines());
    ASSERT_EQ(rebuilt.size(), edited.size());
    // The tolerance leaves room for the rounding that two hundred edits add up.
    for (std::size_t i = 0; i < edited.size(); ++i) ExpectRectNear(rebuilt[i], edited[i], 1e-7);
}

TEST(BarcodeTransforms, ManyEditsFoldIntoAFewRecordsThatReplayTheSame) {
    ExpectManyEditsToFoldIntoAFewRecords<UxDbBarCode>();
    ExpectManyEditsToFoldIntoAFewRecords<UxDb2DBarCode>();
}

// Moves alone fold into one; a few transforms of different kinds stay as they were made.
TEST(BarcodeTransforms, FoldingKeepsWhatIsAlreadyShort) {
    const auto entity = Regenerated<UxDbBarCode>();
    entity->Move(1, 2);
    entity->Move(3, -4);
    ASSERT_EQ(entity->Settings().transforms.size(), 1u);
    EXPECT_EQ(entity->Settings().transforms[0].kind, marrowby::TransformMove);
    // The two moves are summed: 1 + 3 gives 4, and 2 - 4 gives -2.
    EXPECT_NEAR(entity->Settings().transforms[0].first, 4, 1e-12);
    EXPECT_NEAR(entity->Settings().transforms[0].second, -2, 1e-12);
    entity->Rotate(MakePoint(5, 5).Get(), 30);
    entity->mirror(Segment(0, 0, 1, 1).Get());
    ASSERT_EQ(entity->Settings().transforms.size(), 3u);
    EXPECT_EQ(entity->Settings().transforms[1].kind, marrowby::TransformRotate);
    // A rotation keeps its angle in first, in degrees as given; a move keeps its x distance there.
    EXPECT_EQ(entity->Settings().transforms[1].first, 30);
    EXPECT_EQ(entity->Settings().transforms[2].kind, marrowby::TransformMirror);
}

// ---- Copies ----

TEST(BarcodeCopies, ACloneOwnsItsTransformsAndAClonefromTargetKeepsItsEncoders) {
    const auto source = Regenerated<UxDb2DBarCode>();
    source->Rotate(MakePoint(1, 1).Get(), 30);
    source->Settings().barCodeType = 1;
    com::ComPtr<IClone> made;
    ASSERT_EQ(source->Clone(made.Put()), S_OK);
    // The cast reaches Settings(), which the tests use on the class itself. The pointer owns
    // nothing and is valid while made holds the clone.
    auto* clone = dynamic_cast<UxDb2DBarCode*>(made.As<IUxDb2DBarCode>().Get());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->Settings().transforms.size(), 1u);
    // The centre points must be separate objects, or a change to the centre in one entity would
    // turn the other differently at its next regeneration.
    EXPECT_NE(clone->Settings().transforms[0].point.Get(), source->Settings().transforms[0].point.Get());
    const BarRect before = BoundOf(source.Get());
    clone->Move(7, 7);
    ExpectRectNear(BoundOf(source.Get()), before);
    EXPECT_EQ(source->Settings().transforms.size(), 1u);

    const auto target = com::MakeObject<UxDb2DBarCode>();
    ASSERT_EQ(target->Clonefrom(made.Get()), S_OK);
    EXPECT_EQ(target->Settings().barCodeType, 1);
    // The copied settings must still lead to a symbol, which needs the target's own encoders to
    // have survived the copy.
    target->Regenerate();
    ASSERT_NE(target->Outlines(), nullptr);
    // Another class changes nothing.
    const auto linear = Regenerated<UxDbBarCode>();
    // A source of the wrong class still answers S_OK, so a caller cannot tell from the result that
    // nothing was copied.
    EXPECT_EQ(target->Clonefrom(linear.As<IClone>().Get()), S_OK);
    EXPECT_EQ(target->Settings().barCodeType, 1);
}

// ---- The record ----

TEST(BarcodeRecord, ARecordReadsBackWithItsTransformsAndOutlines) {
    for (const bool linear : {true, false}) {
        com::ComPtr<IUxDbEntity> entity;
        if (linear)
            entity = Regenerated<UxDbBarCode>();
        else
            entity = Regenerated<UxDb2DBarCode>();
        // One transform of each kind, so the payload of each goes through writing and reading. The
        // output flag is changed too, so that it differs from a fresh entity.
        entity->Move(10, 20);
        entity->Rotate(MakePoint(3, 4).Get(), 45);
        entity->Scale(MakePoint(1, 1).Get(), 2, 2);
        entity->mirror(Segment(0, 0, 1, 1).Get());
        entity->put_Output(VARIANT_FALSE);
        const auto record = RecordOf(entity.Get());
        com::ComPtr<IUxDbEntity> copy;
        if (linear)
            copy = ReadInto<UxDbBarCode>(record);
        else
            copy = ReadInto<UxDb2DBarCode>(record);
        // The copy is written again and compared byte for byte, which covers fields that the
        // bounds do not show.
        EXPECT_EQ(RecordOf(copy.Get()), record);
        ExpectRectNear(BoundOf(copy.Get()), BoundOf(entity.Get()));
    }
}

TEST(BarcodeRecord, EveryCutOfARecordFailsAndChangesNothing) {
    const auto source = Regenerated<UxDbBarCode>();
    source->Move(1, 2);
    source->Rotate(MakePoint(3, 4).Get(), 90);
    source->mirror(Segment(0, 0, 1, 0).Get());
    const auto target = Regenerated<UxDbBarCode>();
    // The target has its own outlines and a different move from the source, so a read that took
    // over part of the record before failing would show.
    target->Move(5, 5);
    core_test::ExpectTruncatedRecordsFail(Id(target), RecordOf(Id(source)));
}

// Kind 9 where a transform kind stands, and a line where a rotation centre stands.
TEST(BarcodeRecord, ADamagedTransformFailsTheRead) {
    for (const bool badKind : {true, false}) {
        const auto source = Regenerated<UxDbBarCode>();
        source->Rotate(MakePoint(3, 4).Get(), 90);
        auto record = RecordOf(Id(source));
        // The rotation's kind is the I4 2 after the count 1; its point type the I4 0 after the angle.
        const std::vector<uint8_t> countAndKind{3, 0, 1, 0, 0, 0, 3, 0, 2, 0, 0, 0};
        const auto at = std::search(record.begin(), record.end(), countAndKind.begin(), countAndKind.end());
        ASSERT_NE(at, record.end());
        // Stored values are a two-byte type tag followed by the payload. The count takes six bytes
        // and the tag of the kind two, so the kind starts at offset 8. From there four bytes of
        // payload, ten of angle and the two-byte tag of the point's type lead to offset 24.
        const auto kind = at + 8;
        if (badKind)
            *kind = 9;
        else
            *(kind + 4 + 10 + 2) = 1;  // the point's type: after the kind's payload and the R8 angle
        const auto target = Regenerated<UxDbBarCode>();
        const auto before = RecordOf(Id(target));
        auto stream = com::CreateMemoryStream(record);
        EXPECT_EQ(target->Read(stream.Get(), 0), STG_E_DOCFILECORRUPT);
        // The read must parse the transforms before it changes the entity, or this comparison with
        // the earlier record would fail.
        EXPECT_EQ(RecordOf(Id(target)), before);
    }
}

// Sizes like these put the outlines out of the core geometry's range: the read fails before the
// record's settings could become the defaults of every new barcode.
TEST(BarcodeRecord, AModuleSizeNoBarcodeCanBeDrawnWithFailsTheReadAndLeavesTheDefaults) {
    // The values cover an overflow in scale, a negative size, one just above a hundred, and NaN,
    // which a plain pair of range comparisons can let through.
    for (const double size : {1e300, -1e9, 100.5, std::nan("")}) {
        for (const bool width : {true, false}) {
            // The bad size is set after the regeneration, so it reaches the record but is not
            // written to Default.ini.
            const auto source = Regenerated<UxDbBarCode>();
            (width ? source->Settings().barWidth : source->Settings().barHeight) = size;
            const auto record = RecordOf(Id(source));
            const auto target = Regenerated<UxDbBarCode>();
            const auto before = RecordOf(Id(target));
            // Read after both entities were regenerated, since each regeneration writes the
            // defaults. A later difference can then come only from the failed read.
            const std::string defaults = barcode_test::ReadOption("BarCode", "BarWidth");
            auto stream = com::CreateMemoryStream(record);
            EXPECT_EQ(target->Read(stream.Get(), 0), STG_E_DOCFILECORRUPT) << size;
            EXPECT_EQ(RecordOf(Id(target)), before);
            EXPECT_EQ(barcode_test::ReadOption("BarCode", "BarWidth"), defaults);
        }
    }
}

TEST(BarcodeDefaults, AModuleSizeNoBarcodeCanBeDrawnWithReadsAsTheDefault) {
    // Bad text in the file is replaced by the built-in size and the symbol is still drawn, whereas
    // the same kind of value in a stored record fails the read.
    for (const char* size : {"1e300", "nan", "-500"}) {
        barcode_test::WriteOption("BarCode", "BarWidth", size);
        barcode_test::WriteOption("2DBarCode", "BarHeight", size);
        const auto linear = Regenerated<UxDbBarCode>();
        const auto matrix = Regenerated<UxDb2DBarCode>();
        EXPECT_EQ(linear->Settings().barWidth, 0.33) << size;
        EXPECT_EQ(matrix->Settings().barHeight, 1.4) << size;
        EXPECT_NE(linear->Outlines(), nullptr);
        EXPECT_NE(matrix->Outlines(), nullptr);
    }
}

TEST(BarcodeRecord, AStoredMatrixTypeOutsideTheEncodersBecomesDataMatrix) {
    const auto source = Regenerated<UxDb2DBarCode>();
    // An unknown 2D type is not treated as damage: the read succeeds and falls back to type 0,
    // with outlines.
    source->Settings().barCodeType = 7;
    const auto copy = ReadInto<UxDb2DBarCode>(RecordOf(Id(source)));
    EXPECT_EQ(copy->Settings().barCodeType, 0);
    EXPECT_NE(copy->Outlines(), nullptr);
}

TEST(BarcodeRecord, AnEncoderRefusalKeepsTheSettingsAndLeavesNoOutlines) {
    const auto source = Regenerated<UxDbBarCode>();
    // Zero passes the size check of the read, unlike the sizes refused above, but no symbol can be
    // built from it.
    source->Settings().barWidth = 0;  // no module width, no symbol
    const auto target = com::MakeObject<UxDbBarCode>();
    auto stream = com::CreateMemoryStream(RecordOf(Id(source)));
    ASSERT_EQ(target->Read(stream.Get(), 0), S_OK);
    EXPECT_EQ(target->Settings().barWidth, 0.0);
    EXPECT_EQ(target->Outlines(), nullptr);
    core_test::RecordingDisplay display;
    EXPECT_EQ(target->Draw(&display, display.DisableSymbol(), 0, 0), S_OK);
    EXPECT_TRUE(display.Calls().empty());
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(target->GetBound(bound.Put()), S_OK);
    // GetBound succeeds and hands back no object, so callers must test the pointer and not just
    // the result.
    EXPECT_FALSE(bound);
}

// ---- Drawing and bounds ----

TEST(BarcodeDrawing, AnArrayDrawsTheBaseAndItsCopiesFromOneOutlineSet) {
    const auto entity = Regenerated<UxDbBarCode>();
    const BarRect b = BoundOf(entity.Get());
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Column(3);
    entity->put_Row(2);
    // The offset is the gap between copies and not the distance from one start to the next: a
    // symbol 30 wide repeats every 31.
    entity->put_ColumnOffset(1);
    auto display = com::MakeObject<core_test::RecordingDisplay>();
    const auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 5, 6), S_OK);
    const auto& calls = display->Calls();
    // Three columns by two rows make six calls, the base included.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].symbol, symbol.Get());
    EXPECT_EQ(calls[0].x, 5.0);
    // The base is drawn with the caller's symbol, its copies with the display's array symbol.
    for (size_t k = 1; k < calls.size(); ++k) EXPECT_EQ(calls[k].symbol, display->ArraySymbol());
    // The last copy is in the third column and second row, so two column steps and one row step
    // are added to the offset given to Draw. For a width of 30 that is 5 + 2 * 31 = 67. No row gap
    // was set, so the row step is the plain height.
    EXPECT_NEAR(calls.back().x, 5 + 2 * (b.x1 - b.x0 + 1), 1e-9);
    EXPECT_NEAR(calls.back().y, 6 + (b.y1 - b.y0), 1e-9);

    display->Clear();
    entity->put_IsArray(VARIANT_FALSE);
    entity->put_Output(VARIANT_FALSE);
    entity->Draw(display.Get(), symbol.Get(), 0, 0);
    ASSERT_EQ(display->Calls().size(), 1u);
    // With output switched off, the display's disabled symbol takes the place of the one passed
    // in.
    EXPECT_EQ(display->Calls()[0].symbol, display->DisableSymbol());
    display->Clear();
    entity->DrawSelected(display.Get(), symbol.Get(), 0, 0);
    // A selected entity with output off is drawn twice: first with the given symbol, then with the
    // disabled one over it.
    ASSERT_EQ(display->Calls().size(), 2u);
    EXPECT_EQ(display->Calls()[0].symbol, symbol.Get());
    EXPECT_EQ(display->Calls()[1].symbol, display->DisableSymbol());
}

// Whatever counts a project holds, a barcode draws every copy below the bound of copies and, past
// it, itself once and the array's outline; it keeps its counts.
TEST(BarcodeDrawing, AnArrayDrawsEveryCopyBelowTheBoundAndItsOutlinePastIt) {
    const auto cases = core_test::ArrayCountCases();
    const auto entity = Regenerated<UxDbBarCode>();
    entity->put_IsArray(VARIANT_TRUE);
    const auto symbol = Make<IUxSymbol>(CLSID_UxSymbol);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        entity->put_Row(c.rows);
        entity->put_Column(c.columns);
        auto display = com::MakeObject<core_test::RecordingDisplay>();
        ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
        // The outline counts as one more call after the symbols, and the next check expects it to
        // be the last.
        ASSERT_EQ(display->Calls().size(), c.copies + (c.outlined ? 1 : 0));
        EXPECT_EQ(display->Calls().back().outline, c.outlined);
        // The limit applies to drawing alone; the counts read back as they were set, so a saved
        // project does not lose them.
        EXPECT_EQ(entity->Settings().row, c.rows);
        EXPECT_EQ(entity->Settings().column, c.columns);
    }
}

TEST(BarcodeBounds, CountsBelowOneBecomeOneAndANegativePitchGrowsBackwards) {
    const auto entity = Regenerated<UxDbBarCode>();
    const BarRect b = BoundOf(entity.Get());
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    entity->put_Row(0);
    entity->put_Column(-3);
    // Zero rows and minus three columns give the bounds of a single symbol, and both settings read
    // 1 afterwards.
    ExpectRectNear(ArrayBoundOf(entity.Get()), b);
    EXPECT_EQ(entity->Settings().row, 1);
    EXPECT_EQ(entity->Settings().column, 1);
    entity->put_Column(4);  // not an array, still four columns
    entity->put_Row(3);
    // The step is the width plus the offset, here w - 3w = -2w. Three steps move the left edge out
    // by 6w while the right edge stays that of the base. The rows grow upwards by two steps of h +
    // 1.
    entity->put_ColumnOffset(-3 * w);
    entity->put_RowOffset(1);
    ExpectRectNear(ArrayBoundOf(entity.Get()), {b.x0 - 2 * w * 3, b.y0, b.x1, b.y0 + h + 2 * (h + 1)});
}

// ---- Queries ----

TEST(BarcodeQueries, OnlyOutlineEdgesAreHitAndCopiesAreClones) {
    const auto entity = Regenerated<UxDbBarCode>();
    com::ComPtr<ISet> outlines;
    ASSERT_EQ(entity->Convert2BaseEntity(outlines.Put()), S_OK);
    // The lambda returns an owning pointer that lives until the end of the full expression, so the
    // raw pointer passed to BoundsOf stays valid during the call.
    const auto bars = marrowby::barcode::BoundsOf([&] {
        com::ComPtr<IUnknown> first;
        outlines->GetAt(0, first.Put());
        return first;
    }()
                                                      .Get());
    com::ComPtr<IUnknown> first, own;
    outlines->GetAt(0, first.Put());
    entity->Outlines()->GetAt(0, own.Put());
    // The converted outlines must be separate objects, so that a caller who changes them does not
    // alter the entity.
    EXPECT_NE(first.Get(), own.Get());
    VARIANT_BOOL hit = VARIANT_TRUE;
    const double midY = (bars.y0 + bars.y1) / 2;
    entity->HitTest(MakePoint(bars.x0, midY).Get(), 1e-3, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The middle of the outline lies away from its edges, so it is no hit at this tolerance, even
    // though the shape may be drawn filled.
    entity->HitTest(MakePoint((bars.x0 + bars.x1) / 2, midY).Get(), 1e-6, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST(BarcodeSerial, NextRestartsAdvancesAndRefusesWhatCannotBeEncoded) {
    const auto entity = Regenerated<UxDbBarCode>();
    auto& s = entity->Settings();
    // Starts at a value that is neither answer, so the 0 below must have been written by the call.
    VARIANT_BOOL answer = 5;
    entity->Next(IndexVariant(3), &answer);  // serial number off
    EXPECT_EQ(answer, 0);
    s.bVariant = 1;
    s.serialNum = "57";
    s.curNum = "10";
    s.step = 5;
    // Index -1 restarts from curNum: the serial number becomes 10, whatever it was, and no step is
    // added.
    ASSERT_EQ(entity->Next(IndexVariant(-1), &answer), S_OK);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(s.serialNum, "10");
    // An index of zero or more adds one step to the present serial number, 10 + 5 = 15. The size
    // of the index does not matter, as the call with 4 below shows.
    entity->Next(IndexVariant(0), &answer);
    EXPECT_EQ(s.serialNum, "15");
    // The text is read as a number, so leading zeros are lost: 007 plus 1 gives 8, not 008.
    s.serialNum = "007";
    s.step = 1;
    entity->Next(IndexVariant(4), &answer);
    EXPECT_EQ(s.serialNum, "8");

    // The largest signed 32-bit value: one more step cannot be held, so the call fails and the
    // text stays.
    s.serialNum = "2147483647";
    EXPECT_EQ(entity->Next(IndexVariant(0), &answer), DISP_E_OVERFLOW);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(entity->Settings().serialNum, "2147483647");
    LONG more = 0;
    entity->IsContinue(&more);
    // Whether there is more depends on the serial number being switched on; the failed step does
    // not change it.
    EXPECT_EQ(more, 1);

    // A QR Code symbol holds no 8000 characters: the old serial number and outlines stay.
    const auto matrix = com::MakeObject<UxDb2DBarCode>();
    auto& m = matrix->Settings();
    m.barCodeType = 1;
    m.bVariant = 1;
    m.serialNum = "12";
    m.step = 1;
    matrix->Regenerate();
    // Kept as a bare pointer for comparison: after the refused step the entity must still hold
    // this very set, not a rebuilt one.
    ISet* outlines = matrix->Outlines();
    ASSERT_NE(outlines, nullptr);
    m.preFix = std::string(8000, 'A');
    EXPECT_EQ(matrix->Next(IndexVariant(0), &answer), E_FAIL);
    // The refusal also leaves an error description for the caller to take.
    EXPECT_FALSE(com::TakeErrorDescription().empty());
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(matrix->Settings().serialNum, "12");
    EXPECT_EQ(matrix->Outlines(), outlines);
}

}  // namespace
