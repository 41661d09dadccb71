/*
 * Prepares a drawing in which a change can be made, recorded, undone and redone while its effects
 * are watched. A test changes the entities directly, describes that change in an operation and
 * passes it to Record; the order matters, because recording does not perform the change. Undo and
 * Redo then go through the application's own stack, and the test compares snapshots and the events
 * heard. Record empties the listener, so later events come from undoing and redoing alone.
 */
#pragma once
// An application with a drawing of geometry entities, a listener on the map's element events and
// the helpers that operation tests share: ID lists, snapshots of the drawing, the undo stack.
#include <initializer_list>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/com/ConnectionPoints.h"
#include "tests/core/model/application/ApplicationTestSupport.h"

namespace operation_test {

using core_test::Bytes;
using core_test::Make;
using core_test::RecordOf;

// Equality covers the type and the IDs in their order, so a test also fixes the order in which the
// IDs are reported.
struct HeardEvent {
    MapChangeType type;
    std::vector<LONG> ids;
    friend bool operator==(const HeardEvent&, const HeardEvent&) = default;
};

// Copies the IDs out so that the result does not depend on what later happens to the list. A null
// list gives an empty vector, because the count stays 0.
inline std::vector<LONG> ValuesOf(IArrayLong* list) {
    std::vector<LONG> values;
    LONG count = 0;
    if (list) list->GetCount(&count);
    for (LONG index = 0; index < count; ++index) {
        LONG value = 0;
        list->GetAt(index, &value);
        values.push_back(value);
    }
    return values;
}

// GoogleTest uses this to print events when a comparison fails. It has to stay in the namespace of
// HeardEvent to be found. An event for the IDs 3 and 5 ends in ": 3 5}".
inline std::ostream& operator<<(std::ostream& out, const HeardEvent& event) {
    out << "{" << event.type << ":";
    for (LONG id : event.ids) out << " " << id;
    return out << "}";
}

// Hears the map's element events; the other events are not what operations fire.
class ElementEventListener : public com::Object<com::NoModule, IUxMapEvent> {
public:
    std::vector<HeardEvent> heard;
    // Counted apart from the heard events, so that other notifications do not upset the exact
    // comparisons.
    int otherEvents = 0;

    HRESULT NewDocument() override { return Other(); }
    HRESULT OpenDocument(BSTR) override { return Other(); }
    HRESULT MapChanged(MapChangeType) override { return Other(); }
    HRESULT ElementEvent(IArrayLong* pElementIds, MapChangeType nEventType) override {
        heard.push_back({nEventType, ValuesOf(pElementIds)});
        return S_OK;
    }
    HRESULT LayerEvent(ISet*, MapChangeType) override { return Other(); }

    // Hands over the events and leaves the list empty, so each check sees just what happened since
    // the previous one.
    std::vector<HeardEvent> Take() { return std::exchange(heard, {}); }

private:
    HRESULT Other() {
        ++otherEvents;
        return S_OK;
    }
};

// The drawing order and every entity's record, by ID.
struct Snapshot {
    std::vector<LONG> order;
    // Kept apart from the order, since a map sorts by ID and would hide a change in the drawing
    // order.
    std::map<LONG, Bytes> records;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class OperationFixture : public core_test::ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        layer_ = AddLayer(1);
        map_->QueryInterface(IID_IConnectionPointContainer, container_.PutVoid());
        ASSERT_TRUE(container_);
        ASSERT_EQ(container_->FindConnectionPoint(IID_IUxMapEvent, point_.Put()), S_OK);
        listener_ = com::MakeObject<ElementEventListener>();
        // The cookie identifies this connection and is needed to end it in TearDown.
        ASSERT_EQ(point_->Advise(static_cast<IUxMapEvent*>(listener_.Get()), &cookie_), S_OK);
        app_->GetUndoRedoOperationStack(stack_.Put());
        ASSERT_TRUE(stack_);
    }
    void TearDown() override {
        // The listener is disconnected before the base fixture takes the application down. The
        // point is null if SetUp stopped early.
        if (point_) point_->Unadvise(cookie_);
        ApplicationFixture::TearDown();
    }

    // A closed square polyline.
    static com::ComPtr<IUxGeEntity2d> Square(double x, double y, double side = 10) {
        auto line = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        const std::initializer_list<std::pair<double, double>> corners = {
            {x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
        for (const auto& [px, py] : corners) line->Add(px, py);
        return line.As<IUxGeEntity2d>();
    }
    // A geometry entity of the core holding the square, not yet in the drawing.
    com::ComPtr<IUxDbEntity> MakeShape(double x, double y) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        if (!entity) return entity;
        entity->put_Geometry(Square(x, y).Get());
        entity->put_Layer(layer_.Get());
        return entity;
    }
    // The shape added to the drawing; its ID.
    LONG AddShape(double x, double y, com::ComPtr<IUxDbEntity>* made = nullptr) {
        auto entity = MakeShape(x, y);
        LONG id = -1;
        EXPECT_EQ(shapes_->Add(entity.Get(), &id), S_OK);
        if (made) *made = entity;
        return id;
    }
    // Steps of 20 keep the squares of side 10 apart: three shapes cover x from 0 to 10, 20 to 30
    // and 40 to 50.
    std::vector<LONG> AddShapes(int count) {
        std::vector<LONG> ids;
        for (int i = 0; i < count; ++i) ids.push_back(AddShape(20.0 * i, 5.0 * i));
        return ids;
    }
    com::ComPtr<IUxDbEntity> Entity(LONG id) {
        com::ComPtr<IUxDbEntity> entity;
        shapes_->FindObject(id, entity.Put());
        return entity;
    }

    static com::ComPtr<IArrayLong> IdList(const std::vector<LONG>& ids) {
        auto list = Make<IArrayLong>(CLSID_ArrayLong);
        for (LONG id : ids) list->Add(id);
        return list;
    }

    std::vector<LONG> DrawingOrder() {
        LONG count = 0;
        system_->get_Count(&count);
        std::vector<LONG> order(static_cast<size_t>(count));
        for (LONG index = 0; index < count; ++index) system_->GetID(index, &order[static_cast<size_t>(index)]);
        return order;
    }
    std::vector<LONG> Selected() {
        LONG count = 0;
        selection_->get_Count(&count);
        std::vector<LONG> ids(static_cast<size_t>(count));
        for (LONG index = 0; index < count; ++index) selection_->GetSelect(index, &ids[static_cast<size_t>(index)]);
        return ids;
    }
    // The order comes from the drawing but the records come from the shapes collection, so an
    // entity that is in the collection and not in the order is still compared.
    Snapshot TakeSnapshot() {
        Snapshot snapshot{DrawingOrder(), {}};
        LONG count = 0;
        shapes_->get_Count(&count);
        for (LONG index = 0; index < count; ++index) {
            LONG id = -1;
            shapes_->GetID(index, &id);
            snapshot.records[id] = RecordOf(Entity(id).Get());
        }
        return snapshot;
    }

    // A new operation of the class, given the application as callers do.
    template <class Own>
    com::ComPtr<Own> MakeOperation(REFCLSID clsid) {
        // InitOperation makes the operation count as done, which suits a change the test has
        // already made. The record may be filled in afterwards.
        auto operation = Make<Own>(clsid);
        if (operation) {
            EXPECT_EQ(operation.template As<IOperation>()->InitOperation(app_.Get()), S_OK);
        }
        return operation;
    }
    // Records the operation on the application's undo stack.
    void Record(IUnknown* operation) {
        ASSERT_EQ(com::ComPtr<IUnknown>(operation).As<IOperation>()->Do(), S_OK);
        // Throws away the events that making the change has caused.
        listener_->Take();
    }
    // GoogleTest's ASSERT macros need a function returning void, and a failure here leaves only
    // this helper; the calling test goes on.
    void Undo() { ASSERT_EQ(stack_->Undo(), S_OK); }
    void Redo() { ASSERT_EQ(stack_->Redo(), S_OK); }

    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IConnectionPointContainer> container_;
    com::ComPtr<IConnectionPoint> point_;
    com::ComPtr<ElementEventListener> listener_;
    DWORD cookie_ = 0;
    com::ComPtr<IUndoRedoOperationStack> stack_;
};

// The answer starts as false, so an operation that writes nothing counts as unable to undo.
inline bool CanUndo(IOperation* operation) {
    VARIANT_BOOL can = VARIANT_FALSE;
    EXPECT_EQ(operation->CanUndo(&can), S_OK);
    return can != VARIANT_FALSE;
}

inline bool CanRedo(IOperation* operation) {
    VARIANT_BOOL can = VARIANT_FALSE;
    EXPECT_EQ(operation->CanRedo(&can), S_OK);
    return can != VARIANT_FALSE;
}

}  // namespace operation_test
