#pragma once
// The node editing tool made current on the drawing tools' application; the entity's stored record
// is read back to check that undo gives back exactly what was there.
#include <functional>

#include "commands/edit/nodes/EditCurveCmd.h"
#include "tests/commands/draw/DrawingToolFixture.h"
#include "tests/core/CoreTestSupport.h"

namespace kestrix_test {

// A polyline with a straight run and a corner: the shape most node edits start from.
inline const Points kZigzag = {{20, 20}, {60, 20}, {100, 20}, {100, 80}};

class EditCurveFixture : public DrawingToolFixture {
protected:
    void SetUp() override {
        DrawingToolFixture::SetUp();
        tool = Activate<kestrix::EditCurveCmd>();
    }
    void TearDown() override {
        tool = nullptr;
        DrawingToolFixture::TearDown();
    }

    // The curve added on the open layer and made the only selection.
    LONG AddSelected(const Curve& curve) {
        const LONG id = Add(curve);
        Select({id});
        return id;
    }
    core_test::Bytes Record(LONG id) { return core_test::RecordOf(Entity(id).Get()); }
    // A rubber band from one empty map point to another, started by a press.
    void BandFromTo(XY from, XY to) {
        Move(from);
        DragWhile(Pixel(from.x, from.y), Pixel(to.x, to.y), [&] { Press(from); });
        Release(to);
    }
    // Runs the edit of the entity. With a check, the geometry after it is checked, and the edit must
    // be a changed record announced by one ModifyGeo event for it, with no new object and the tool
    // idle, whose one undo step gives back the record before byte for byte and whose redo gives back
    // the edit. Without a check nothing may change and nothing be recorded.
    void ExpectEdit(LONG id, const std::function<void()>& act, const std::function<void(IUxGeEntity2d*)>& check) {
        const auto before = Record(id);
        Events().clear();
        act();
        if (!check) {
            EXPECT_EQ(Record(id), before);
            EXPECT_FALSE(CanUndo());
            return;
        }
        check(GeometryOf(id).Get());
        const auto after = Record(id);
        EXPECT_NE(after, before);
        EXPECT_EQ(Created(), std::vector<LONG>{});
        bool modified = false;
        for (const MapEvent& e : Events())
            if (e.element && e.type == ChangeType_ModifyGeo && e.ids == std::vector<LONG>{id}) modified = true;
        EXPECT_TRUE(modified);
        EXPECT_EQ(tool->State().editState, 0);
        ASSERT_TRUE(CanUndo());
        ASSERT_EQ(undo_->Undo(), S_OK);
        EXPECT_EQ(Record(id), before);
        EXPECT_FALSE(CanUndo());
        ASSERT_EQ(undo_->Redo(), S_OK);
        EXPECT_EQ(Record(id), after);
    }
    // Puts the pointer over the map point (a double click reads the pointer, not the message).
    void PointerAt(XY at) { QCursor::setPos(window_->mapToGlobal(Pixel(at.x, at.y))); }
    void DoubleClickAt(XY at) {
        PointerAt(at);
        Move(at);
        DoubleClick(at);
    }

    com::ComPtr<kestrix::EditCurveCmd> tool;
};

}  // namespace kestrix_test
