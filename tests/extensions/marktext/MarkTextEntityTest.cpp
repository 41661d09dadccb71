// The mark text as an entity of the drawing: transforms and their history, the stored record,
// drawing through a recording display, copies and the variable text's next value.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/ImageDisplay.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/base/ArrayGrid.h"
#include "core/base/StoredValues.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/MarrowbyClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/com/Stream.h"
#include "platform/win/DataFolder.h"
#include "tests/core/model/view/RecordingDisplay.h"
#include "tests/extensions/marktext/SerialNumberText.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"

namespace {

using marrowby::Box;
using marrowby::MarkTransform;
using marrowby::UxDbMarkText;

com::ComPtr<UxDbMarkText> Entity(const std::string& text = "AB") {
    auto mark = com::MakeObject<UxDbMarkText>();
    mark->Settings().FontType = 0;
    mark->Settings().DefaultName = "DejaVu Sans";
    mark->Settings().Height = 10.0;
    mark->Settings().Width = 6.0;
    mark->Settings().ExtendX = 1000.0;
    mark->Text().bVariant = 0;
    mark->Text().Text = text;
    mark->Regenerate();
    return mark;
}

Box BoundOf(UxDbMarkText& mark) {
    const std::optional<Box> box = mark.GetOutlineBound(false);
    EXPECT_TRUE(box);
    return box.value_or(Box{});
}

com::ComPtr<IUxGePoint2d> Point(double x, double y) { return kestrix::NewPoint({x, y}); }

std::vector<BYTE> Record(UxDbMarkText& mark) {
    auto stream = com::CreateMemoryStream();
    EXPECT_EQ(mark.Write(stream.Get()), S_OK);
    return com::ReadAllBytes(stream.Get());
}

HRESULT ReadInto(UxDbMarkText& mark, const std::vector<BYTE>& bytes) {
    auto stream = com::CreateMemoryStream(bytes);
    return mark.Read(stream.Get(), 0);
}

void ExpectSameBox(const Box& a, const Box& b, double tol) {
    EXPECT_NEAR(a.xMin, b.xMin, tol);
    EXPECT_NEAR(a.xMax, b.xMax, tol);
    EXPECT_NEAR(a.yMin, b.yMin, tol);
    EXPECT_NEAR(a.yMax, b.yMax, tol);
}

TEST(MarkTextEntity, ScalingPutsTheYFactorIntoTheHeightAndTheXFactorIntoTheHistory) {
    auto mark = Entity();
    const Box before = BoundOf(*mark);
    auto centre = Point(0, 0);
    ASSERT_EQ(mark->Scale(centre.Get(), 2, 3), S_OK);
    EXPECT_DOUBLE_EQ(mark->Settings().Height, 30.0);
    ASSERT_EQ(mark->TransformHistory().size(), 1u);
    const MarkTransform& record = mark->TransformHistory().front();
    EXPECT_EQ(record.kind, MarkTransform::kScale);
    EXPECT_EQ(record.first, 2.0);
    EXPECT_EQ(record.second, 1.0);
    // The history keeps its own point: the caller's point may move on.
    EXPECT_NE(record.point.Get(), centre.Get());
    centre->set(100, 100);

    auto read = com::MakeObject<UxDbMarkText>();
    ASSERT_EQ(ReadInto(*read, Record(*mark)), S_OK);
    const Box after = BoundOf(*read);
    EXPECT_NEAR(after.Height(), 3 * before.Height(), 1e-6);
    EXPECT_NEAR(after.Width(), 2 * before.Width(), 1e-6);
    ExpectSameBox(after, BoundOf(*mark), 1e-6);
}

TEST(MarkTextEntity, TheHistoryReadsBackInItsOrderAndMovesInARowAreOne) {
    auto mark = Entity();
    ASSERT_EQ(mark->Move(5, 0), S_OK);
    ASSERT_EQ(mark->Move(0, 7), S_OK);
    ASSERT_EQ(mark->Rotate(Point(1, 2).Get(), 30), S_OK);
    ASSERT_EQ(mark->Move(-3, 4), S_OK);
    const auto& history = mark->TransformHistory();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].kind, MarkTransform::kMove);
    EXPECT_EQ(history[0].first, 5.0);
    EXPECT_EQ(history[0].second, 7.0);
    EXPECT_EQ(history[1].kind, MarkTransform::kRotate);
    EXPECT_NEAR(history[1].first, 30.0 * std::acos(-1.0) / 180.0, 1e-15);

    auto read = com::MakeObject<UxDbMarkText>();
    ASSERT_EQ(ReadInto(*read, Record(*mark)), S_OK);
    ASSERT_EQ(read->TransformHistory().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(read->TransformHistory()[k].kind, history[k].kind) << k;
        EXPECT_EQ(read->TransformHistory()[k].first, history[k].first) << k;
    }
    ExpectSameBox(BoundOf(*read), BoundOf(*mark), 1e-9);
    EXPECT_EQ(Record(*read), Record(*mark));
}

// Every caller turns entities by degrees: a quarter turn of the text is a quarter turn of a line
// of the drawing across its box, turned with it.
TEST(MarkTextEntity, RotatingByNinetyTurnsAQuarterAsAGraphicsLineDoes) {
    auto mark = Entity();
    const Box box = BoundOf(*mark);
    auto graphics = kestrix::CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
    auto line = kestrix::CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    ASSERT_EQ(line->set(box.xMin, box.yMin, box.xMax, box.yMax), S_OK);
    ASSERT_EQ(graphics->put_Geometry(line.As<IUxGeEntity2d>().Get()), S_OK);
    auto centre = Point(3, -2);
    ASSERT_EQ(mark->Rotate(centre.Get(), 90), S_OK);
    ASSERT_EQ(graphics->Rotate(centre.Get(), 90), S_OK);
    com::ComPtr<IUxGeBound2d> turned;
    ASSERT_EQ(graphics->GetBound(turned.Put()), S_OK);
    Box expected;
    ASSERT_EQ(turned->get(&expected.xMin, &expected.xMax, &expected.yMin, &expected.yMax), S_OK);
    ExpectSameBox(BoundOf(*mark), expected, 1e-9);
    // The regeneration replays the same turn.
    mark->Regenerate();
    ExpectSameBox(BoundOf(*mark), expected, 1e-9);
}

// A damaged record fails and leaves the entity as it was: cut anywhere, a count beyond the bytes,
// a history record whose geometry is of another type.
TEST(MarkTextEntity, ADamagedRecordFailsAndChangesNothing) {
    auto sample = Entity();
    sample->Move(1, 2);
    sample->Rotate(Point(0, 0).Get(), 45);
    const std::vector<BYTE> good = Record(*sample);

    auto fresh = com::MakeObject<UxDbMarkText>();
    const std::vector<BYTE> constructed = Record(*fresh);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<BYTE> shortened(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_TRUE(FAILED(ReadInto(*fresh, shortened))) << cut;
        ASSERT_EQ(Record(*fresh), constructed) << cut;
    }

    // The record of an entity with one rotation, written by hand from the history on: the
    // count, then the rotation with the given geometry type.
    const auto withHistory = [&](LONG count, LONG kind, LONG type) {
        auto head = com::MakeObject<UxDbMarkText>();
        std::vector<BYTE> bytes = Record(*head);
        auto stream = com::CreateMemoryStream();
        ux::RecordWriter writer(stream.Get());
        writer.I4(count).I4(kind).R8(0.5).I4(type);
        const std::vector<BYTE> tail = com::ReadAllBytes(stream.Get());
        // The empty history of `head`: its count 0 right before Output 1 and LockScale 1.
        auto s = com::CreateMemoryStream();
        ux::RecordWriter(s.Get()).I4(0).I4(1).I4(1);
        const std::vector<BYTE> empty = com::ReadAllBytes(s.Get());
        const auto at = std::search(bytes.begin(), bytes.end(), empty.begin(), empty.end());
        EXPECT_NE(at, bytes.end());
        const std::ptrdiff_t countBytes = 6;
        const auto from = bytes.erase(at, at + countBytes);
        bytes.insert(from, tail.begin(), tail.end());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {"a history count of 2147483647", withHistory(2147483647, MarkTransform::kMove, 0)},
        {"a rotation about a line", withHistory(1, MarkTransform::kRotate, 1)},
        {"a transform of no kind", withHistory(1, 9, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(FAILED(ReadInto(*fresh, c.bytes))) << c.name;
        EXPECT_EQ(Record(*fresh), constructed) << c.name;
    }
}

// A stored text keeps whatever counts it was written with; the properties take counts from 1 up
// to what keeps the array within the copies that are made of it, and refuse others in words.
TEST(MarkTextEntity, StoredCountsReadAsTheyAreAndThePropertiesTakeOnlyCountsThatFit) {
    struct Case {
        std::int32_t rows, columns;
        const char* refusal;  // of the properties; null when they take both
    };
    const Case cases[] = {
        {100, 100, nullptr},
        {10000, 1, nullptr},
        {0, 1, "at least one row, not 0"},
        {1, -5, "at least one column, not -5"},
        {-5, -5, "at least one column, not -5"},
        {1000, 1000, nullptr},
        {1001, 1000, "makes more than 1,000,000 copies"},
        {2147483647, 1, "makes more than 1,000,000 copies"},
        {65536, 32768, "makes more than 1,000,000 copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
        for (const std::int32_t isArray : {0, 1}) {
            auto sample = Entity();
            sample->IsArray = isArray;
            sample->Row = c.rows;
            sample->Column = c.columns;
            auto read = com::MakeObject<UxDbMarkText>();
            com::TakeErrorDescription();
            EXPECT_EQ(ReadInto(*read, Record(*sample)), S_OK) << com::TakeErrorDescription();
            EXPECT_EQ(std::make_pair(read->Row, read->Column), std::make_pair(c.rows, c.columns));
        }
        auto put = com::MakeObject<UxDbMarkText>();
        com::TakeErrorDescription();
        const HRESULT putResults[] = {put->put_Row(c.rows), put->put_Column(c.columns)};
        const std::string putWords = com::TakeErrorDescription();
        if (!c.refusal) {
            EXPECT_EQ(putResults[0], S_OK);
            EXPECT_EQ(putResults[1], S_OK);
            EXPECT_EQ(std::make_pair(put->Row, put->Column), std::make_pair(c.rows, c.columns));
            continue;
        }
        EXPECT_TRUE(putResults[0] == E_INVALIDARG || putResults[1] == E_INVALIDARG);
        EXPECT_NE(putWords.find(c.refusal), std::string::npos) << putWords;
        EXPECT_GE(put->Row, 1);
        EXPECT_GE(put->Column, 1);
        EXPECT_LE(int64_t{put->Row} * put->Column, ux::kMostDrawingCopies);
    }
}

// A text that holds more copies than the bound (another program wrote it) takes every count that
// asks for no more copies than it holds, each on its own and in either order, so the operator can
// bring it down to one copy; a count that asks for more than it holds and the bound is refused.
TEST(MarkTextEntity, CountsComeDownFromAStoredArrayPastTheBound) {
    struct Case {
        std::int32_t heldRows, heldColumns;
        bool rowFirst;
        std::int32_t rows, columns;
        HRESULT rowResult, columnResult;
        std::int32_t storedRows, storedColumns;
    };
    const Case cases[] = {
        {65536, 32768, true, 1, 1, S_OK, S_OK, 1, 1},
        {65536, 32768, false, 1, 1, S_OK, S_OK, 1, 1},
        {65536, 32768, true, 65536, 1, S_OK, S_OK, 65536, 1},
        {65536, 32768, false, 2, 32768, S_OK, S_OK, 2, 32768},
        {65536, 32768, true, 65537, 1, E_INVALIDARG, S_OK, 65536, 1},
        {2000000, 1, true, 1, 2000000, S_OK, E_INVALIDARG, 1, 1},
        {1000, 1000, false, 1001, 1000, E_INVALIDARG, S_OK, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heldRows) + " x " + std::to_string(c.heldColumns) + " to " +
                     std::to_string(c.rows) + " x " + std::to_string(c.columns));
        auto sample = Entity();
        sample->IsArray = 1;
        sample->Row = c.heldRows;
        sample->Column = c.heldColumns;
        auto text = com::MakeObject<UxDbMarkText>();
        ASSERT_EQ(ReadInto(*text, Record(*sample)), S_OK);
        HRESULT rowResult = S_OK, columnResult = S_OK;
        if (c.rowFirst) rowResult = text->put_Row(c.rows);
        columnResult = text->put_Column(c.columns);
        if (!c.rowFirst) rowResult = text->put_Row(c.rows);
        EXPECT_EQ(rowResult, c.rowResult);
        EXPECT_EQ(columnResult, c.columnResult);
        EXPECT_EQ(std::make_pair(text->Row, text->Column), std::make_pair(c.storedRows, c.storedColumns));
    }
}

// A text another program wrote with 2^31 copies opens; it draws once while it is no array, and
// as an array the view draws it once with the array's outline and the output refuses it.
TEST(MarkTextEntity, AStoredArrayOfTwoToTheThirtyFirstCopiesOpensAndIsShownByItsOutline) {
    using core_test::RecordingDisplay;
    auto symbol = kestrix::CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    for (const std::int32_t isArray : {0, 1}) {
        SCOPED_TRACE(isArray);
        auto sample = Entity();
        sample->IsArray = isArray;
        sample->Row = 65536;
        sample->Column = 32768;
        auto read = com::MakeObject<UxDbMarkText>();
        ASSERT_EQ(ReadInto(*read, Record(*sample)), S_OK);
        auto display = com::MakeObject<RecordingDisplay>();
        ASSERT_EQ(read->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
        std::vector<std::pair<double, double>> places;
        for (const auto& call : display->Calls()) places.emplace_back(call.x, call.y);
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        EXPECT_EQ(places.size(), 1u);
        EXPECT_EQ(display->Calls().back().outline, isArray == 1);
        if (isArray == 0) {
            const auto layout = kestrix::ArrayLayoutOf(read.As<IUxDbEntity>().Get(), true);
            EXPECT_EQ(layout.rows * layout.columns, 1);
            continue;
        }
        try {
            kestrix::ArrayLayoutOf(read.As<IUxDbEntity>().Get(), true);
            ADD_FAILURE() << "an array of 2^31 copies was laid out";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Description(),
                      "An array of 65536 x 32768 makes more than 1,000,000 copies, the most a drawing may.");
        }
    }
}

// Opening a project writes nothing into the operator's defaults; an edit of the operator does.
TEST(MarkTextEntity, ReadingWritesNoDefaults) {
    auto sample = Entity("XYZ");
    sample->Settings().Height = 4.25;
    const std::vector<BYTE> record = Record(*sample);
    const auto defaults = win::DataFolder() / "Default.ini";
    const auto before = testing_support::ReadBytes(defaults);
    auto read = com::MakeObject<UxDbMarkText>();
    ASSERT_EQ(ReadInto(*read, record), S_OK);
    EXPECT_EQ(testing_support::ReadBytes(defaults), before);
    read->Regenerate();
    EXPECT_NE(testing_support::ReadBytes(defaults), before);
}

TEST(MarkTextEntity, DrawsItsFrameCopiesAndDisabledState) {
    using core_test::RecordingDisplay;
    auto symbol = kestrix::CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    struct Case {
        const char* name;
        std::string text;
        std::function<void(UxDbMarkText&)> set;
        std::function<void(const RecordingDisplay&, UxDbMarkText&)> check;
    };
    const Case cases[] = {
        {"an empty text draws its frame dashed", "", [](UxDbMarkText&) {},
         [](const RecordingDisplay& d, UxDbMarkText&) {
             ASSERT_EQ(d.Calls().size(), 2u);
             EXPECT_EQ(d.Calls()[0].symbol, d.DisableSymbol());
             EXPECT_EQ(d.Calls()[1].lineType, SymLS_DASH);
         }},
        {"two rows of three copies", "AB",
         [](UxDbMarkText& m) {
             m.IsArray = 1;
             m.Row = 2;
             m.Column = 3;
             m.RowOffset = 1.5;
             m.ColumnOffset = -2;
         },
         [&](const RecordingDisplay& d, UxDbMarkText& m) {
             const Box box = BoundOf(m);
             std::vector<std::pair<double, double>> offsets;
             for (const auto& call : d.Calls())
                 if (call.symbol == d.ArraySymbol()) offsets.emplace_back(call.x, call.y);
             std::sort(offsets.begin(), offsets.end());
             offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
             ASSERT_EQ(offsets.size(), 5u);
             const double pitchX = box.Width() - 2, pitchY = box.Height() + 1.5;
             const std::vector<std::pair<double, double>> expected{{10, 20 + pitchY},
                                                                   {10 + pitchX, 20},
                                                                   {10 + pitchX, 20 + pitchY},
                                                                   {10 + 2 * pitchX, 20},
                                                                   {10 + 2 * pitchX, 20 + pitchY}};
             for (std::size_t k = 0; k < 5; ++k) {
                 EXPECT_NEAR(offsets[k].first, expected[k].first, 1e-9) << k;
                 EXPECT_NEAR(offsets[k].second, expected[k].second, 1e-9) << k;
             }
         }},
        {"output off draws with the disable symbol", "AB", [](UxDbMarkText& m) { m.Output = 0; },
         [](const RecordingDisplay& d, UxDbMarkText&) {
             ASSERT_FALSE(d.Calls().empty());
             for (const auto& call : d.Calls()) EXPECT_EQ(call.symbol, d.DisableSymbol());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mark = Entity(c.text);
        c.set(*mark);
        auto display = com::MakeObject<RecordingDisplay>();
        ASSERT_EQ(mark->Draw(display.Get(), symbol.Get(), 10, 20), S_OK);
        c.check(*display, *mark);
    }
}

// The text drawn by the core display into a white picture of 200 pixels square that shows the
// drawing from (0, yMin), `width` wide and high.
QImage Drawn(UxDbMarkText& mark, double yMin, double width) {
    constexpr int kSide = 200;
    const bench_support::ImageDisplay picture(kSide, kSide, {0, width, yMin, yMin + width});
    EXPECT_EQ(mark.Draw(picture.Display(), picture.Symbol(), 0, 0), S_OK);
    return QImage(picture.Pixels(), kSide, kSide, QImage::Format_RGB32).copy();
}

// A redraw draws the text as it is now: a text drawn, changed and drawn again shows what a text
// changed before its first drawing shows, also at another zoom.
TEST(MarkTextEntity, RedrawShowsTheTextAsItIsNow) {
    struct Case {
        const char* name;
        std::function<void(UxDbMarkText&)> change;
        double yMin, width;  // of the picture after the change
    };
    const Case cases[] = {
        {"moved", [](UxDbMarkText& m) { m.Move(3, -2); }, -20, 30},
        {"turned", [](UxDbMarkText& m) { m.Rotate(Point(5, 0).Get(), 30); }, -20, 30},
        {"scaled", [](UxDbMarkText& m) { m.Scale(Point(0, 0).Get(), 1.5, 1.5); }, -20, 30},
        {"mirrored",
         [](UxDbMarkText& m) {
             auto line = kestrix::CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
             line->set(10, -20, 10, 20);
             m.mirror(line.Get());
         },
         -20, 30},
        {"regenerated",
         [](UxDbMarkText& m) {
             m.Text().Text = "BA";
             m.Regenerate();
         },
         -20, 30},
        {"seen closer", [](UxDbMarkText&) {}, -10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = Entity(), fresh = Entity();
        const QImage before = Drawn(*drawn, -20, 30);
        c.change(*drawn);
        c.change(*fresh);
        const QImage redrawn = Drawn(*drawn, c.yMin, c.width);
        EXPECT_NE(redrawn, before);
        EXPECT_EQ(redrawn, Drawn(*fresh, c.yMin, c.width));
    }
}

TEST(MarkTextEntity, CopiesAndBaseEntitiesAreTheirOwn) {
    auto mark = Entity();
    const Box box = BoundOf(*mark);
    com::ComPtr<ISet> curves;
    ASSERT_EQ(mark->Convert2BaseEntity(curves.Put()), S_OK);
    LONG count = 0;
    curves->get_Count(&count);
    ASSERT_GT(count, 0);
    com::ComPtr<IUnknown> first;
    curves->GetAt(0, first.Put());
    first.As<IUxGeEntity2d>()->Move(100, 100);
    ExpectSameBox(BoundOf(*mark), box, 0.0);

    // A bar the copy must not take over (it is never called here).
    int bar = 0;
    mark->SetFoucs(reinterpret_cast<IUxAttribEditManager*>(&bar));
    com::ComPtr<IClone> copy;
    ASSERT_EQ(mark->Clone(copy.Put()), S_OK);
    auto* cloned = dynamic_cast<UxDbMarkText*>(copy.As<IUxDbMarkText>().Get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->EditManager(), nullptr);
    ExpectSameBox(BoundOf(*cloned), box, 0.0);
    // The boxes last given go with the copy, each its own: a copy's first regeneration refreshes them.
    com::ComPtr<IUxGeBound2d> given;
    ASSERT_EQ(mark->GetBound(given.Put()), S_OK);
    ASSERT_EQ(mark->Clone(copy.Put()), S_OK);
    cloned = dynamic_cast<UxDbMarkText*>(copy.As<IUxDbMarkText>().Get());
    ASSERT_NE(cloned->LastBound(), nullptr);
    EXPECT_NE(cloned->LastBound(), mark->LastBound());
    Box last;
    cloned->LastBound()->get(&last.xMin, &last.xMax, &last.yMin, &last.yMax);
    ExpectSameBox(last, box, 0.0);
    EXPECT_EQ(cloned->LastArrayBound(), nullptr);
    cloned->Move(5, 5);
    ExpectSameBox(BoundOf(*mark), box, 0.0);

    // Another class's object changes nothing.
    auto point = Point(1, 1);
    ASSERT_EQ(mark->Clonefrom(point.As<IClone>().Get()), S_OK);
    ExpectSameBox(BoundOf(*mark), box, 0.0);
}

TEST(MarkTextEntity, PropertiesKeepTheirStoredForms) {
    auto mark = Entity();
    mark->put_OutEdge(VARIANT_TRUE);
    ASSERT_EQ(mark->put_OutEdge(1), S_OK);
    VARIANT_BOOL edge = -1;
    mark->get_OutEdge(&edge);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(mark->OutEdge, 0);
    mark->put_OutEdge(VARIANT_TRUE);
    mark->get_OutEdge(&edge);
    EXPECT_EQ(edge, VARIANT_TRUE);
    mark->OutEdge = 1;
    UXDBTYPE type{};
    mark->get_type(&type);
    EXPECT_EQ(type, UxDbCustomType);
    com::ComPtr<IExternAttrib> attributes;
    ASSERT_EQ(mark->get_UxAttribute(attributes.Put()), S_OK);
    const char* const expected[] = {"ISFILL=0", "FILLANGLE=0.000000", "FILLSTEP=0.100000", "OUTBOUND=1"};
    for (LONG i = 0; i < 4; ++i) {
        com::Bstr name, value;
        attributes->GetAttrib(i, name.Out(), value.Out());
        EXPECT_EQ(name.Utf8() + "=" + value.Utf8(), expected[i]);
    }
}

TEST(MarkTextEntity, NextMovesTheSerialNumberOnAndMinusOneRestarts) {
    auto mark = Entity();
    VARIANT_BOOL moved = 0;
    ASSERT_EQ(marktext_test::StartSerialNumber(*mark, &moved), S_OK);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(mark->TextLines(), std::vector<std::string>{"SN0009"});
    VARIANT index{};
    index.vt = VT_I4;
    index.lVal = 0;
    ASSERT_EQ(mark->Next(index, &moved), S_OK);
    EXPECT_EQ(mark->TextLines(), std::vector<std::string>{"SN0010"});
}

// The mark text added to the shape table of the application's map.
void AddToMap(IZvApplication* app, const com::ComPtr<UxDbMarkText>& mark, com::ComPtr<IUxMap>& map, LONG& id) {
    ASSERT_EQ(app->GetMap(map.Put()), S_OK);
    com::ComPtr<IUxDbObjectTable> shapes;
    ASSERT_EQ(map->get_ShapeTable(shapes.Put()), S_OK);
    ASSERT_EQ(shapes->Add(mark.As<IUxDbEntity>().Get(), &id), S_OK);
}

// A group read as a source gives the outline curves of its mark text, each an item of the group's
// colour, as many as the text's base entities.
TEST(MarkTextEntity, AGroupsMarkTextConvertsToItsOutlineCurves) {
    auto app = kestrix::CreateCoreObject<IZvApplication>(CLSID_ZvApplication);
    auto mark = Entity("AB");
    com::ComPtr<IUxMap> map;
    LONG id = 0;
    ASSERT_NO_FATAL_FAILURE(AddToMap(app.Get(), mark, map, id));
    auto group = kestrix::CreateCoreObject<IUxDbEntity>(CLSID_UxDbGroup);
    group.As<IUxDbGroup>()->SetRefMap(map.Get());
    group.As<IUxDbGroup>()->Add(id);
    com::ComPtr<ISet> curves;
    ASSERT_EQ(mark->Convert2BaseEntity(curves.Put()), S_OK);
    LONG count = 0;
    curves->get_Count(&count);
    ASSERT_GT(count, 0);

    kestrix::GeoEntityList items;
    kestrix::ConvertGroupToGeoEntities(items, group.Get(), 5, 7, (win::DataFolder() / "drawing.uxp").string(), 0, 0, 1);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(count));
    for (const auto& item : items) EXPECT_EQ(item->colourKey, 5);
    kestrix::FreeGeoEntityList(items);
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

// The project file's stream "UX" as python3-olefile reads it, in hexadecimal.
std::string ProjectStreamHex(const std::filesystem::path& project) {
    const auto hex = testing_support::RunCommand(
        "/usr/bin/python3 -c 'import olefile, sys; "
        "print(olefile.OleFileIO(sys.argv[1]).openstream(\"UX\").read().hex())' " +
        testing_support::Quoted(project));
    return hex.value_or("");
}

std::string Utf16Hex(const std::string& text) {
    std::string hex;
    char pair[8];
    for (const char c : text) {
        std::snprintf(pair, sizeof pair, "%02x00", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

bool WriteProject(IZvApplication* app, const std::filesystem::path& file) {
    VARIANT_BOOL written = VARIANT_FALSE;
    return SUCCEEDED(app->WriteFile(com::Bstr(file.u16string()).Get(), nullptr, 1000, &written)) && written;
}

// A project holding a mark text names its class in stream "UX"; opened and saved again under its
// name (which the stream holds too) it gives the same stream, and the opening leaves the
// operator's Default.ini as it was.
TEST(MarkTextEntity, AProjectOpenedAndSavedAgainKeepsItsBytes) {
    // Project files name their objects by class identifier; this process makes mark texts itself.
    com::RegisterProcessClass(CLSID_UxDbMarkText, "Marrowby.UxDbMarkText.1", marrowby::CreateUxDbMarkText);
    const auto project = win::DataFolder() / "marks.uxp";
    {
        auto app = kestrix::CreateCoreObject<IZvApplication>(CLSID_ZvApplication);
        auto mark = Entity("Lot 17");
        mark->Move(3.5, -2.25);
        mark->Rotate(Point(1, 1).Get(), 30.0);
        com::ComPtr<IUxMap> map;
        LONG id = 0;
        ASSERT_NO_FATAL_FAILURE(AddToMap(app.Get(), mark, map, id));
        ASSERT_TRUE(WriteProject(app.Get(), project));
        VARIANT_BOOL done = VARIANT_FALSE;
        app->ExitInstance(&done);
    }
    const std::string stream = ProjectStreamHex(project);
    EXPECT_NE(stream.find(Utf16Hex("Marrowby.UxDbMarkText.1")), std::string::npos) << stream.substr(0, 400);
    const auto defaults = win::DataFolder() / "Default.ini";
    const auto before = testing_support::ReadBytes(defaults);
    {
        auto app = kestrix::CreateCoreObject<IZvApplication>(CLSID_ZvApplication);
        VARIANT_BOOL read = VARIANT_FALSE;
        ASSERT_EQ(app->ReadFile(com::Bstr(project.u16string()).Get(), nullptr, 1000, &read), S_OK);
        ASSERT_TRUE(read);
        EXPECT_EQ(testing_support::ReadBytes(defaults), before);
        ASSERT_TRUE(WriteProject(app.Get(), project));
        VARIANT_BOOL done = VARIANT_FALSE;
        app->ExitInstance(&done);
    }
    EXPECT_EQ(ProjectStreamHex(project), stream);
    EXPECT_EQ(testing_support::ReadBytes(defaults), before);
    com::RevokeClass(CLSID_UxDbMarkText);
}

}  // namespace
