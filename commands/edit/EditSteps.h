#pragma once
// The undo steps of the editing commands that change many entities in one run, kept as scope guards
// so that a run that stops half way (a failed core call, a cancelled progress window) never leaves
// the drawing changed without a record.
//
// ReplacementStep: entities taken out of the drawing order and new ones added, recorded as one
// batch of a deletion and a creation. A run that records nothing (a failure before Record) is put
// back as it was: the new entities leave the drawing order and the old ones return to their places.
//
// CreationStep: new entities, recorded as one creation when the step ends, on every path.
//
// ModificationStep: geometry changes of entities in place, each recorded before the entity
// changes; whatever was handed over is recorded as one batch when the step ends, on every path.
#include "commands/base/DrawingAccess.h"
#include "core/interfaces/OperationInterfaces.h"

namespace kestrix {

class ReplacementStep {
public:
    explicit ReplacementStep(IZvApplication* app);
    // Puts the drawing back unless Record ran; never throws.
    ~ReplacementStep();
    ReplacementStep(const ReplacementStep&) = delete;
    ReplacementStep& operator=(const ReplacementStep&) = delete;

    // Takes the entity out of the drawing order; the shape table keeps it for the record.
    void Remove(LONG id);
    // Adds the entity to the shape table and the end of the drawing order; returns its id.
    LONG Add(IUxDbEntity* entity);
    // Appends an object the shape table holds already (a group's member) to the drawing order.
    void Restore(LONG id);

    const IdList& Removed() const { return removed_; }
    const IdList& Created() const { return created_; }
    bool Empty() const { return removed_.empty() && created_.empty(); }

    // Records the deletion and then the creation as one undo step and announces both; a step that
    // changed nothing records nothing.
    void Record();

private:
    com::ComPtr<IOperation> Batch() const;

    com::ComPtr<IZvApplication> app_;
    IdList removed_;
    IdList created_;
    bool settled_ = false;
};

class CreationStep {
public:
    explicit CreationStep(IZvApplication* app);
    // Records what was added when Record did not run; never throws.
    ~CreationStep();
    CreationStep(const CreationStep&) = delete;
    CreationStep& operator=(const CreationStep&) = delete;

    // Adds the entity to the shape table and the end of the drawing order; returns its id.
    LONG Add(IUxDbEntity* entity);
    const IdList& Created() const { return created_; }
    // Makes room for `count` more entities in both tables and in the list of the step, when the
    // caller knows how many it adds.
    void Reserve(size_t count);

    // Records the creation and announces the new ids; nothing when none was added.
    void Record();

private:
    com::ComPtr<IZvApplication> app_;
    IdList created_;
    bool recorded_ = false;
};

class ModificationStep {
public:
    explicit ModificationStep(IZvApplication* app);
    // Records what was handed over when Record did not run; never throws.
    ~ModificationStep();
    ModificationStep(const ModificationStep&) = delete;
    ModificationStep& operator=(const ModificationStep&) = delete;

    // Hands over the change of the entity's geometry; call it before the entity changes, so that
    // the record keeps the entity's whole state from before.
    void AddGeometryChange(LONG id, IUxDbEntity* entity, IUxGeEntity2d* oldGeometry, IUxGeEntity2d* newGeometry);
    // Adds another record to the step's batch (one that lists no changed id of its own); null adds
    // nothing.
    void AddOperation(IOperation* record);
    const IdList& Changed() const { return changed_; }

    // Places the batch on the undo stack, when it holds a change or `evenWhenEmpty` is set, and
    // announces the changed ids.
    void Record(bool evenWhenEmpty = false);

private:
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IBatchOperation> batch_;
    IdList changed_;
    bool recorded_ = false;
};

// Replaces the entity's geometry by the new one as one handed-over change, then starts its
// technics data afresh.
void ReplaceGeometry(ModificationStep& step, LONG id, IUxDbEntity* entity, IUxGeEntity2d* newGeometry);

}  // namespace kestrix
