#pragma once
// Outgoing interfaces (events): a source object keeps one connection point per event interface;
// listeners attach with FindConnectionPoint and Advise and leave with Unadvise.
#include <cstdint>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);

struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    COM_INTERFACE(IEnumConnections, IUnknown, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
                  0x07);
    virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** ppEnum) = 0;

protected:
    ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
    COM_INTERFACE(IConnectionPoint, IUnknown, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
                  0x07);
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
    COM_INTERFACE(IEnumConnectionPoints, IUnknown, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
                  0x07);
    virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** ppEnum) = 0;

protected:
    ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
    COM_INTERFACE(IConnectionPointContainer, IUnknown, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
                  0x1D, 0x07);
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::iid;
inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::iid;

namespace com {

// The sinks of one event interface, in the order they attached. Owned by its source object, which
// it does not keep alive: the source's container is handed in at each call that needs it.
class SinkList {
public:
    explicit SinkList(const IID& eventInterface) : iid_(eventInterface) {}

    const IID& EventInterface() const { return iid_; }
    // Asks the sink for the event interface and keeps that answer; CONNECT_E_CANNOTCONNECT when
    // it does not answer.
    HRESULT Advise(IUnknown* sink, DWORD* cookie);
    HRESULT Unadvise(DWORD cookie);
    // The sinks as their event interface, in attach order. A copy, so that a sink may leave during
    // delivery without disturbing the others.
    template <class Sink>
    std::vector<ComPtr<Sink>> Sinks() const {
        std::vector<ComPtr<Sink>> sinks;
        sinks.reserve(entries_.size());
        for (const auto& entry : entries_) sinks.emplace_back(static_cast<Sink*>(entry.sink.Get()));
        return sinks;
    }
    std::vector<CONNECTDATA> Connections() const;
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        ComPtr<IUnknown> sink;  // the event interface, held as IUnknown
        DWORD cookie;
    };
    IID iid_;
    std::vector<Entry> entries_;
    DWORD nextCookie_ = 1;
};

// Builds the connection point object that stands for one SinkList of a container. The point holds
// a reference to the container, so the container outlives every point handed out.
ComPtr<IConnectionPoint> MakeConnectionPoint(IConnectionPointContainer* container, SinkList* sinks);
// An enumerator over connection points, for EnumConnectionPoints.
ComPtr<IEnumConnectionPoints> MakeConnectionPointEnumerator(std::vector<ComPtr<IConnectionPoint>> points);

// FindConnectionPoint and EnumConnectionPoints over a container's sink lists.
HRESULT FindConnectionPointIn(IConnectionPointContainer* container, std::initializer_list<SinkList*> lists, REFIID riid,
                              IConnectionPoint** ppCP);
HRESULT EnumConnectionPointsIn(IConnectionPointContainer* container, std::initializer_list<SinkList*> lists,
                               IEnumConnectionPoints** ppEnum);

// Calls `call` on every sink in attach order, all of them even when one fails (a listener that
// fails must not keep the news from the others); answers the first failure, S_OK when none failed.
template <class Sink, class Call>
HRESULT FireAll(const SinkList& list, Call&& call) {
    HRESULT first = S_OK;
    for (const auto& sink : list.Sinks<Sink>()) {
        const HRESULT hr = call(sink.Get());
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

}  // namespace com
