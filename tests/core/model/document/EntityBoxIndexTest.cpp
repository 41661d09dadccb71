// The drawing order's index of boxes against a scan of the whole order, through random edits:
// entities added, moved, edited in place, given other geometry or array copies, deleted, moved
// in the order, and those steps undone and redone.
#include <algorithm>
#include <random>

#include "core/interfaces/ExtentInterfaces.h"
#include "tests/core/model/commands/OperationTestSupport.h"

namespace {

using namespace operation_test;

struct Rect {
    double xMin, xMax, yMin, yMax;
};

// Uses the extent that takes in the array copies, not that of the single entity. The comparisons
// are strict, so touching edges meet: a box from x 0 to 10 meets a rectangle that starts at x 10.
// An entity that gives no extent meets nothing.
bool BoxMeets(IUxDbEntity* entity, const Rect& r) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    const auto extent = com::ComPtr<IUxDbEntity>(entity).As<IUxDbEntityExtent>();
    if (!extent || extent->GetArrayExtent(&xMin, &xMax, &yMin, &yMax) != S_OK) return false;
    return !(xMax < r.xMin || xMin > r.xMax || yMax < r.yMin || yMin > r.yMax);
}

// The IDs a walk visits, in its order.
struct IdCollector final : IUxEntityVisitor {
    void Visit(LONG id, IUxDbEntity* entity, IUxDbEntityExtent*) override {
        ids.push_back(id);
        // The pointer is kept without a reference, so it holds only while the order keeps the
        // entity. Scan and Indexed use it up before the next edit.
        entities.push_back(entity);
    }
    std::vector<LONG> ids;
    std::vector<IUxDbEntity*> entities;
};

class BoxIndex : public OperationFixture {
protected:
    // The reference answer: each entity that Walk visits is tested against the rectangle, and the
    // IDs that meet it stay in drawing order.
    std::vector<LONG> Scan(const Rect& r) {
        IdCollector all;
        system_.As<IUxDrawingOrderWalk>()->Walk(all);
        std::vector<LONG> meeting;
        for (size_t i = 0; i < all.ids.size(); ++i)
            if (BoxMeets(all.entities[i], r)) meeting.push_back(all.ids[i]);
        return meeting;
    }
    // What the index finds, with what only lies near the rectangle left out as the callers do.
    std::vector<LONG> Indexed(const Rect& r) {
        IdCollector near;
        EXPECT_TRUE(system_.As<IUxDrawingOrderNear>()->WalkNear(r.xMin, r.xMax, r.yMin, r.yMax, near));
        std::vector<LONG> meeting;
        for (size_t i = 0; i < near.ids.size(); ++i)
            if (BoxMeets(near.entities[i], r)) meeting.push_back(near.ids[i]);
        return meeting;
    }

    LONG AnyId(std::mt19937& random) {
        const std::vector<LONG> order = DrawingOrder();
        // Must come before the draw: on an empty order size() - 1 would wrap to the largest
        // size_t. Callers take -1 as nothing to edit.
        if (order.empty()) return -1;
        return order[std::uniform_int_distribution<size_t>(0, order.size() - 1)(random)];
    }
    // Null when the geometry is not a polyline, as after the steps that give an entity a point.
    com::ComPtr<IUxGePolyline2d> PolylineOf(LONG id) {
        com::ComPtr<IUxGeEntity2d> geometry;
        Entity(id)->get_Geometry(geometry.Put());
        return geometry.As<IUxGePolyline2d>();
    }
    // Moves the entity itself and then records an operation with the same ID and offsets, so that
    // later undo and redo steps have a move to work on.
    void MoveWithUndo(LONG id, double dx, double dy) {
        Entity(id)->Move(dx, dy);
        auto move = MakeOperation<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation);
        move->SetRefObjects(IdList({id}).Get());
        move->SetOffsetValue(dx, dy);
        Record(move.Get());
    }
    void DeleteWithUndo(LONG id) {
        auto remove = MakeOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation);
        // The operation is given the ID while the entity is still in the order, and is recorded
        // only once the entity is out of it.
        remove->SetRefObjects(IdList({id}).Get());
        system_->Remove(id);
        Record(remove.Get());
    }
};

enum class Edit {
    AddSquare,
    AddPoint,
    Move,
    EditVertex,
    NewGeometry,
    PointGeometry,
    Array,
    Delete,
    Reorder,
    Undo,
    Redo
};

TEST_F(BoxIndex, FindsWhatAScanOfTheWholeOrderFindsThroughRandomEdits) {
    // The fixed seed brings a failing step back on the next run.
    std::mt19937 random(80);
    std::uniform_real_distribution<double> place(0, 500), shift(-60, 60), corner(0, 420), side(5, 80);
    // Repeated entries are weights: 4 of the 16 add an entity and 2 delete one, so adding is
    // picked twice as often as deleting.
    const Edit edits[] = {Edit::AddSquare,     Edit::AddSquare, Edit::AddSquare,  Edit::AddPoint,
                          Edit::Move,          Edit::Move,      Edit::EditVertex, Edit::NewGeometry,
                          Edit::PointGeometry, Edit::Array,     Edit::Delete,     Edit::Delete,
                          Edit::Reorder,       Edit::Undo,      Edit::Undo,       Edit::Redo};
    std::uniform_int_distribution<size_t> pick(0, std::size(edits) - 1);
    for (int i = 0; i < 20; ++i) AddShape(place(random), place(random));
    for (int step = 0; step < 600; ++step) {
        const Edit edit = edits[pick(random)];
        const LONG id = AnyId(random);
        switch (edit) {
        case Edit::AddSquare:
            AddShape(place(random), place(random));
            break;
        case Edit::AddPoint: {
            com::ComPtr<IUxDbEntity> made;
            // The entity enters the order as a square and gets its point afterwards, so the index
            // has to follow a change of geometry right after an add.
            AddShape(0, 0, &made);
            auto point = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
            point->set(place(random), place(random));
            made->put_Geometry(point.As<IUxGeEntity2d>().Get());
            break;
        }
        case Edit::Move:
            if (id >= 0) MoveWithUndo(id, shift(random), shift(random));
            break;
        case Edit::EditVertex:
            // The vertex is set on the polyline and not through the entity, so the index must
            // learn of an edit made one level below it. Points and an empty order give null and
            // are passed over.
            if (const auto line = id >= 0 ? PolylineOf(id) : nullptr)
                line->setFitPointAt(0, core_test::MakePoint(place(random), place(random)).Get());
            break;
        case Edit::NewGeometry:
            if (id >= 0) Entity(id)->put_Geometry(Square(place(random), place(random), side(random)).Get());
            break;
        case Edit::PointGeometry:
            if (id >= 0)
                Entity(id)->put_Geometry(core_test::MakePoint(place(random), place(random)).As<IUxGeEntity2d>().Get());
            break;
        case Edit::Array:
            if (id >= 0) {
                // Only the extent with copies grows here; the geometry stays the same. An index
                // that kept the box of the single entity would miss the added rows.
                Entity(id)->put_IsArray(VARIANT_TRUE);
                Entity(id)->put_Row(3);
                Entity(id)->put_RowOffset(side(random));
            }
            break;
        case Edit::Delete:
            if (id >= 0) DeleteWithUndo(id);
            break;
        case Edit::Reorder:
            // No box changes, only the place in the order, which the answers must show because
            // they are compared in sequence.
            if (id >= 0) system_->RemoveTo(id, 0);
            break;
        case Edit::Undo:
            // The vertex, geometry, array and reorder steps record nothing here, so an undone move
            // or delete can meet an entity that has changed since it was recorded.
            stack_->Undo();
            break;
        case Edit::Redo:
            stack_->Redo();
            break;
        }
        for (int query = 0; query < 3; ++query) {
            // Corners stay below 420 and sides below 80, so a query never reaches past 500, the
            // end of the range new places are drawn from.
            const double x = corner(random), y = corner(random);
            const Rect r{x, x + side(random), y, y + side(random)};
            ASSERT_EQ(Indexed(r), Scan(r)) << "step " << step << ", edit " << static_cast<int>(edit);
        }
    }
}

// An index made before a drawing is cleared or read again answers for the new one.
TEST_F(BoxIndex, AClearedTableIsIndexedAfresh) {
    const LONG id = AddShape(10, 10);
    const Rect r{0, 100, 0, 100};
    EXPECT_EQ(Indexed(r), std::vector<LONG>{id});
    system_->Clear();
    EXPECT_EQ(Indexed(r), std::vector<LONG>{});
    // The entity is still found by ID after the order was cleared. It moves while outside the
    // order, from x 10 to 1010, so a box kept from before would answer for the wrong rectangle.
    Entity(id)->Move(1000, 0);
    EXPECT_EQ(system_->Add(id, UxDbGeometryType, nullptr), id);
    EXPECT_EQ(Indexed(r), std::vector<LONG>{});
    EXPECT_EQ(Indexed({1000, 1100, 0, 100}), std::vector<LONG>{id});
}

}  // namespace
