/*
 * Attaches listeners to a source object's events and shows them to callers through connection
 * point and enumerator objects. The state lives in SinkList; a ConnectionPoint only forwards to
 * one list and is built anew for each request, so two lookups of one interface give different
 * objects that share the same sinks. Enumerators work on a snapshot taken when they are made, so a
 * later Advise or Unadvise does not change what they yield.
 */
#include "platform/com/ConnectionPoints.h"

#include <algorithm>

namespace com {

HRESULT SinkList::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    ComPtr<IUnknown> events;
    // The answer to this query is what gets stored, not the pointer passed in, because Sinks()
    // later casts the stored pointer straight to the event interface.
    if (FAILED(sink->QueryInterface(iid_, events.PutVoid())) || !events) return CONNECT_E_CANNOTCONNECT;
    // Cookies count up from 1 and are not reused after Unadvise: with 1 and 2 attached, removing 1
    // and attaching again gives 3. The 0 written earlier therefore marks a failed call.
    entries_.push_back({events, nextCookie_});
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT SinkList::Unadvise(DWORD cookie) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.cookie == cookie; });
    if (it == entries_.end()) return CONNECT_E_NOCONNECTION;
    entries_.erase(it);
    return S_OK;
}

// The pointers returned carry no reference of their own. They hold only while the list keeps its
// entries, so a caller that stores them must add references first, as EnumConnections does.
std::vector<CONNECTDATA> SinkList::Connections() const {
    std::vector<CONNECTDATA> result;
    for (const auto& e : entries_) result.push_back({e.sink.Get(), e.cookie});
    return result;
}

namespace {

// One enumerator for both kinds: `Item` is what it keeps, `Out` what Next hands out (with its
// own reference).
template <class IEnum, class Item, class Out>
class Enumerator final : public Object<NoModule, IEnum> {
public:
    explicit Enumerator(std::vector<Item> items) : items_(std::move(items)) {}

    HRESULT Next(ULONG count, Out* out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        ULONG n = 0;
        for (; n < count && next_ < items_.size(); ++n, ++next_) out[n] = HandOut(items_[next_]);
        if (fetched) *fetched = n;
        // With three items, Next(2) hands out two and returns S_OK; the following Next(2) hands
        // out one, sets fetched to 1 and returns S_FALSE. Slots beyond the fetched count are not
        // written.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        next_ = std::min<size_t>(items_.size(), next_ + count);
        return next_ < items_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        // Copying the items takes a new reference on each, so the clone can outlive this
        // enumerator and moves on independently from the same position.
        auto copy = MakeObject<Enumerator>(items_);
        if (!copy) return E_OUTOFMEMORY;
        copy->next_ = next_;
        *ppEnum = copy.Detach();
        return S_OK;
    }

private:
    static CONNECTDATA HandOut(const std::pair<ComPtr<IUnknown>, DWORD>& item) {
        // This reference belongs to the caller of Next, who must release pUnk.
        item.first->AddRef();
        return {item.first.Get(), item.second};
    }
    static IConnectionPoint* HandOut(const ComPtr<IConnectionPoint>& item) {
        IConnectionPoint* p = nullptr;
        item.CopyTo(&p);
        return p;
    }

    std::vector<Item> items_;
    size_t next_ = 0;
};

using ConnectionEnumerator = Enumerator<IEnumConnections, std::pair<ComPtr<IUnknown>, DWORD>, CONNECTDATA>;
using PointEnumerator = Enumerator<IEnumConnectionPoints, ComPtr<IConnectionPoint>, IConnectionPoint*>;

class ConnectionPoint final : public Object<NoModule, IConnectionPoint> {
public:
    ConnectionPoint(IConnectionPointContainer* container, SinkList* sinks) : container_(container), sinks_(sinks) {}

    HRESULT GetConnectionInterface(IID* pIID) override {
        if (!pIID) return E_POINTER;
        *pIID = sinks_->EventInterface();
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override { return container_.CopyTo(ppCPC); }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return sinks_->Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return sinks_->Unadvise(cookie); }
    HRESULT EnumConnections(IEnumConnections** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        std::vector<std::pair<ComPtr<IUnknown>, DWORD>> items;
        // Each ComPtr takes its own reference, so a sink stays alive for the enumerator even if it
        // is detached meanwhile.
        for (const CONNECTDATA& c : sinks_->Connections()) items.emplace_back(ComPtr<IUnknown>(c.pUnk), c.dwCookie);
        *ppEnum = MakeObject<ConnectionEnumerator>(std::move(items)).Detach();
        return *ppEnum ? S_OK : E_OUTOFMEMORY;
    }

private:
    ComPtr<IConnectionPointContainer> container_;  // keeps the sink list's owner alive
    // Not owned. It stays valid only through container_, so the list must belong to that same
    // container.
    SinkList* sinks_;
};

}  // namespace

ComPtr<IConnectionPoint> MakeConnectionPoint(IConnectionPointContainer* container, SinkList* sinks) {
    return MakeObject<ConnectionPoint>(container, sinks);
}

ComPtr<IEnumConnectionPoints> MakeConnectionPointEnumerator(std::vector<ComPtr<IConnectionPoint>> points) {
    return MakeObject<PointEnumerator>(std::move(points));
}

HRESULT FindConnectionPointIn(IConnectionPointContainer* container, std::initializer_list<SinkList*> lists, REFIID riid,
                              IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    for (SinkList* list : lists) {
        // The first list with a matching interface wins; when none matches, *ppCP stays null.
        if (list->EventInterface() == riid) {
            *ppCP = MakeConnectionPoint(container, list).Detach();
            return *ppCP ? S_OK : E_OUTOFMEMORY;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPointsIn(IConnectionPointContainer* container, std::initializer_list<SinkList*> lists,
                               IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<ComPtr<IConnectionPoint>> points;
    // A list without sinks gets a point too, since listeners need one to attach.
    for (SinkList* list : lists) points.push_back(MakeConnectionPoint(container, list));
    *ppEnum = MakeConnectionPointEnumerator(std::move(points)).Detach();
    return *ppEnum ? S_OK : E_OUTOFMEMORY;
}

}  // namespace com
