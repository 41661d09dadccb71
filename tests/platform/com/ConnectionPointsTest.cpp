/*
 * Drives connection points from both ends: a `Source` that fires events through its sink list, and
 * `Listener` sinks that record what they hear. A test gets the point from the source, connects a
 * listener with `Advise`, fires, and uses the returned cookie to disconnect. The cases cover
 * failing sinks, refused sinks and interfaces, and how long the source lives.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ConnectionPoints.h"
#include "tests/platform/com/TestInterfaces.h"

namespace {

struct ITestEvents : IUnknown {
    COM_INTERFACE(ITestEvents, IUnknown, 0x6A1F0010, 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x10);
    virtual HRESULT Changed(LONG id) = 0;
};

class Source final : public com::Object<com::NoModule, IConnectionPointContainer> {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        return com::EnumConnectionPointsIn(this, {&events_}, ppEnum);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        return com::FindConnectionPointIn(this, {&events_}, riid, ppCP);
    }
    // One sink's failure becomes the result of the whole call but does not keep the event from the
    // others.
    HRESULT Fire(LONG id) {
        return com::FireAll<ITestEvents>(events_, [&](ITestEvents* sink) { return sink->Changed(id); });
    }

private:
    com::SinkList events_{ITestEvents::iid};
};

// Answers each event with a fixed result and appends its id to `heard`, so events 7 and 8 leave
// "78" and a missed or repeated event shows in the text.
class Listener final : public com::Object<com::NoModule, ITestEvents> {
public:
    explicit Listener(HRESULT answer) : answer_(answer) {}
    HRESULT Changed(LONG id) override {
        heard += std::to_string(id);
        return answer_;
    }
    std::string heard;

private:
    HRESULT answer_;
};

TEST(ConnectionPoints, EverySinkHearsEachEventEvenAfterOneFails) {
    auto source = com::MakeObject<Source>();
    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(source->FindConnectionPoint(ITestEvents::iid, point.Put()), S_OK);
    auto failing = com::MakeObject<Listener>(E_FAIL);
    auto quiet = com::MakeObject<Listener>(S_OK);
    DWORD first = 0, second = 0;
    // The failing sink connects first, so the quiet one hearing the event shows that the round
    // went on after the failure.
    ASSERT_EQ(point->Advise(failing->Identity(), &first), S_OK);
    ASSERT_EQ(point->Advise(quiet->Identity(), &second), S_OK);
    EXPECT_NE(first, second);

    EXPECT_EQ(source->Fire(7), E_FAIL);
    EXPECT_EQ(failing->heard, "7");
    EXPECT_EQ(quiet->heard, "7");

    ASSERT_EQ(point->Unadvise(first), S_OK);
    EXPECT_EQ(point->Unadvise(first), CONNECT_E_NOCONNECTION);
    // With the failing sink disconnected, only the quiet one answers, and the result turns to
    // success.
    EXPECT_EQ(source->Fire(8), S_OK);
    EXPECT_EQ(failing->heard, "7");
    EXPECT_EQ(quiet->heard, "78");
}

TEST(ConnectionPoints, RefusesSinksAndInterfacesItDoesNotKnow) {
    auto source = com::MakeObject<Source>();
    com::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(source->FindConnectionPoint(ITestShape::iid, point.Put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(source->FindConnectionPoint(ITestEvents::iid, point.Put()), S_OK);
    auto notAListener = com::MakeObject<TestCircle>();
    // Starts at a nonzero value so that the check below proves the refused call cleared it.
    DWORD cookie = 99;
    EXPECT_EQ(point->Advise(notAListener->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
}

TEST(ConnectionPoints, EnumeratesPointsAndConnectionsAndKeepsTheSourceAlive) {
    // Declared outside the block because it must outlive `source`. The sink list is a member of
    // `Source`, so the point can work later only if holding it keeps the whole source alive.
    com::ComPtr<IConnectionPoint> point;
    auto listener = com::MakeObject<Listener>(S_OK);
    {
        auto source = com::MakeObject<Source>();
        com::ComPtr<IEnumConnectionPoints> points;
        ASSERT_EQ(source->EnumConnectionPoints(points.Put()), S_OK);
        ULONG fetched = 0;
        ASSERT_EQ(points->Next(1, point.Put(), &fetched), S_OK);
        EXPECT_EQ(fetched, 1u);
    }
    // The source is gone from this scope, but its point still works.
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(listener->Identity(), &cookie), S_OK);
    com::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Put()), S_OK);
    CONNECTDATA data[2]{};
    ULONG fetched = 0;
    // Two entries are asked for and one connection exists, so the call fills one and reports the
    // shortfall with `S_FALSE`, which is not a failure.
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookie);
    EXPECT_TRUE(com::SameObject(data[0].pUnk, listener->Identity()));
    // The enumerator hands out a counted reference with each entry, and the caller has to release
    // it.
    data[0].pUnk->Release();
    point->Unadvise(cookie);
}

}  // namespace
