#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/ExtentInterfaces.h"

namespace ux {

// The boxes (GetArrayExtent) of the drawing order's entities in an R-tree, for the queries that
// look at a small part of a large drawing. It is built on the first query, not while a drawing
// is read, and kept up to date after that: an entity whose box can be watched (IUxBoxWatch) tells
// the index of every change, which the next query takes in; any other entity is handed to every
// query, to be checked by the caller as a walk of the whole order would.
class EntityBoxIndex final : private IUxBoxWatcher {
public:
    struct Member {
        LONG id = -1;
        IUxDbEntity* entity = nullptr;
        IUxDbEntityExtent* extent = nullptr;  // the entity's own, or null
    };

    EntityBoxIndex();
    ~EntityBoxIndex();
    EntityBoxIndex(const EntityBoxIndex&) = delete;
    EntityBoxIndex& operator=(const EntityBoxIndex&) = delete;

    // Whether the next query must build the index first: it never was, or a change was lost.
    bool NeedsBuild() const { return !built_ || lost_; }
    // Indexes the members, given in drawing order (IDs unique), replacing what was indexed.
    void Build(const std::vector<Member>& inOrder);
    // Forgets everything and watches nothing; the next query builds again.
    void Reset();

    // The changes of a built index; nothing while it is not built. A member added goes to the
    // end of the order; an ID already indexed is left as it is.
    void Add(const Member& member);
    void Remove(LONG id);
    // The order changed: `idsInOrder` is the whole of it.
    void Reorder(const std::vector<LONG>& idsInOrder);

    // The members whose box meets `box` (of a built index), and every member that cannot be watched, in drawing
    // order. The pointers stay valid until the next change of the index.
    void Near(const Box& box, std::vector<const Member*>* found);

private:
    struct Slot;
    struct Tree;

    void BoxChanged(LONG key) override;
    // Takes in the changes the watched members told of.
    void TakeInChanges();
    // Watches the member and puts its box into the tree; an unwatched member goes on the list
    // handed to every query.
    void Enter(LONG id, Slot& slot);
    void Leave(LONG id, Slot& slot);

    bool built_ = false;
    // A change could not be noted (no memory): the next query builds again.
    bool lost_ = false;
    uint64_t nextOrder_ = 0;
    std::unordered_map<LONG, Slot> slots_;
    std::unordered_set<LONG> unwatched_;
    std::vector<LONG> changed_;
    std::unique_ptr<Tree> tree_;
};

}  // namespace ux
