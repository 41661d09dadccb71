#pragma once
// The node editing tool made current on the drawing tools' application; the entity's stored record
// is read back to check that undo gives back exactly what was there.
#include "commands/edit/EditCurveCmd.h"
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
