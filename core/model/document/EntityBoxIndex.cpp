#include "core/model/document/EntityBoxIndex.h"

#include <algorithm>
#include <new>
#include <utility>

// Boost 1.74's geometry headers include a few of its own deprecated headers, each of which says so
// at every build.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include "core/geometry/BoxUnion.h"
#include "platform/com/ComPtr.h"

namespace ux {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using TreePoint = bg::model::point<double, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
// The slot itself rather than its ID, so that a query looks nothing up: slots of the map's nodes
// stay where they are while the map grows.
using TreeValue = std::pair<TreeBox, const void*>;

TreeBox ToTreeBox(const Box& box) { return TreeBox(TreePoint(box.xMin, box.yMin), TreePoint(box.xMax, box.yMax)); }

bool ReadBox(const EntityBoxIndex::Member& member, Box* box) {
    if (!member.extent) return ReadArrayExtent(member.entity, box);
    return member.extent->GetArrayExtent(&box->xMin, &box->xMax, &box->yMin, &box->yMax) == S_OK;
}

}  // namespace

struct EntityBoxIndex::Slot {
    Member member;
    uint64_t order = 0;
    IUxBoxWatch* watch = nullptr;  // the entity's own while it watches for the index, else null
    bool boxed = false;            // the box below is in the tree
    Box box{0, 0, 0, 0};
};

// Linear splits: the tree is mostly bulk-loaded, and inserts stay cheap for the edits after.
struct EntityBoxIndex::Tree {
    bgi::rtree<TreeValue, bgi::linear<16>> rtree;
};

EntityBoxIndex::EntityBoxIndex() = default;

EntityBoxIndex::~EntityBoxIndex() { Reset(); }

void EntityBoxIndex::Reset() {
    for (auto& [id, slot] : slots_) {
        if (slot.watch) slot.watch->UnwatchBox(this);
    }
    slots_.clear();
    unwatched_.clear();
    changed_.clear();
    tree_.reset();
    built_ = false;
    lost_ = false;
    nextOrder_ = 0;
}

void EntityBoxIndex::Build(const std::vector<Member>& inOrder) {
    Reset();
    tree_ = std::make_unique<Tree>();
    std::vector<TreeValue> values;
    values.reserve(inOrder.size());
    slots_.reserve(inOrder.size());
    for (const Member& member : inOrder) {
        const auto [at, added] = slots_.try_emplace(member.id);
        if (!added) continue;
        Slot& slot = at->second;
        slot.member = member;
        slot.order = nextOrder_++;
        com::ComPtr<IUxBoxWatch> watch;
        member.entity->QueryInterface(IUxBoxWatch::iid, watch.PutVoid());
        if (watch && watch->WatchBox(this, member.id)) {
            slot.watch = watch.Get();
            slot.boxed = ReadBox(member, &slot.box);
            if (slot.boxed) values.emplace_back(ToTreeBox(slot.box), &slot);
        } else {
            unwatched_.insert(member.id);
        }
    }
    // The packing load gives a better tree than inserting one by one, in a fraction of the time.
    tree_->rtree = decltype(tree_->rtree)(values.begin(), values.end());
    built_ = true;
}

void EntityBoxIndex::Enter(LONG id, Slot& slot) {
    if (!slot.watch) {
        com::ComPtr<IUxBoxWatch> watch;
        slot.member.entity->QueryInterface(IUxBoxWatch::iid, watch.PutVoid());
        slot.watch = watch.Get();
    }
    // Asked again each time: a geometry put in place of another may not be one that tells.
    if (!slot.watch || !slot.watch->WatchBox(this, id)) {
        slot.watch = nullptr;
        unwatched_.insert(id);
        return;
    }
    unwatched_.erase(id);
    slot.boxed = ReadBox(slot.member, &slot.box);
    if (slot.boxed) tree_->rtree.insert(TreeValue(ToTreeBox(slot.box), &slot));
}

void EntityBoxIndex::Leave(LONG id, Slot& slot) {
    if (slot.boxed) tree_->rtree.remove(TreeValue(ToTreeBox(slot.box), &slot));
    slot.boxed = false;
    if (slot.watch) slot.watch->UnwatchBox(this);
    slot.watch = nullptr;
    unwatched_.erase(id);
}

void EntityBoxIndex::Add(const Member& member) {
    if (!built_) return;
    try {
        const auto [at, added] = slots_.try_emplace(member.id);
        if (!added) return;
        at->second.member = member;
        at->second.order = nextOrder_++;
        Enter(member.id, at->second);
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
}

void EntityBoxIndex::Remove(LONG id) {
    if (!built_) return;
    const auto found = slots_.find(id);
    if (found == slots_.end()) return;
    try {
        Leave(id, found->second);
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
    // The entity is no longer watched for the index whatever happened above.
    if (found->second.watch) found->second.watch->UnwatchBox(this);
    slots_.erase(found);
}

void EntityBoxIndex::Reorder(const std::vector<LONG>& idsInOrder) {
    if (!built_) return;
    nextOrder_ = 0;
    for (LONG id : idsInOrder) {
        const auto found = slots_.find(id);
        if (found != slots_.end()) found->second.order = nextOrder_++;
    }
}

void EntityBoxIndex::BoxChanged(LONG key) {
    try {
        changed_.push_back(key);
    } catch (const std::bad_alloc&) {
        lost_ = true;
    }
}

void EntityBoxIndex::TakeInChanges() {
    // A member may tell again while its box is read; what it tells then is already taken in.
    std::vector<LONG> changed;
    changed.swap(changed_);
    for (LONG id : changed) {
        const auto found = slots_.find(id);
        if (found == slots_.end() || !found->second.watch) continue;
        Slot& slot = found->second;
        if (slot.boxed) tree_->rtree.remove(TreeValue(ToTreeBox(slot.box), &slot));
        slot.boxed = false;
        Enter(id, slot);
    }
    changed_.clear();
}

void EntityBoxIndex::Near(const Box& box, std::vector<const Member*>* found) {
    TakeInChanges();
    std::vector<const Slot*> near;
    tree_->rtree.query(bgi::intersects(ToTreeBox(box)), boost::make_function_output_iterator([&](const TreeValue& v) {
                           near.push_back(static_cast<const Slot*>(v.second));
                       }));
    for (LONG id : unwatched_) near.push_back(&slots_.at(id));
    std::sort(near.begin(), near.end(), [](const Slot* a, const Slot* b) { return a->order < b->order; });
    found->reserve(found->size() + near.size());
    for (const Slot* slot : near) found->push_back(&slot->member);
}

}  // namespace ux
