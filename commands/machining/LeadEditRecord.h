#pragma once
// One undo step for a run of lead-line edits: plain geometry entities replaced by machine-engrave
// entities (a deletion and a creation) and entities whose lead data changed in place (their state
// before the run and after it). The step is recorded when Record runs, or when the record ends
// without it, so that a run that stops half way never leaves the drawing changed without a way
// back. Record after the paths are rebuilt: the after-states are taken then.
#include <vector>

#include "commands/base/DrawingAccess.h"

namespace kestrix {

class LeadEditRecord {
public:
    explicit LeadEditRecord(IZvApplication* app);
    // Records what Record did not; never throws.
    ~LeadEditRecord();
    LeadEditRecord(const LeadEditRecord&) = delete;
    LeadEditRecord& operator=(const LeadEditRecord&) = delete;

    // Takes the entity out of the drawing order; the shape table keeps it for the record.
    void Remove(LONG id);
    // Adds the entity to the shape table and the end of the drawing order; returns its id.
    LONG Add(IUxDbEntity* entity);
    // Keeps the entity's state before its first change of the run (later calls keep the first).
    void BeforeChange(LONG id, IUxDbEntity* entity);

    // Announces the deletions and creations not yet announced.
    void Announce();
    // Places the step on the undo stack (nothing when the run changed nothing) and announces.
    void Record();

    const IdList& Removed() const { return removed_; }
    const IdList& Created() const { return created_; }

private:
    struct Change {
        LONG id;
        com::ComPtr<IUxDbEntity> before;
        com::ComPtr<IUxDbEntity> entity;
    };

    com::ComPtr<IZvApplication> app_;
    IdList removed_;
    IdList created_;
    std::vector<Change> changes_;
    size_t announcedRemoved_ = 0;
    size_t announcedCreated_ = 0;
    bool recorded_ = false;
};

}  // namespace kestrix
