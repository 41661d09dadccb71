#pragma once
// The start-point edits of technics paths that the path editing tool runs for a click or a key:
// moving the start point of a path without lead lines, moving it on a machine-engrave entity with
// lead lines (and rebuilding its path), and copying a contour's start point to every contour of
// the same shape.
//
// Entities are named by their id in the application's drawing; `tol` is the pick tolerance in
// drawing units. Open curves are never edited. An entity without technics properties, or without
// a lead point that a step compares, skips that step. Each changed entity adds one
// ModifyElementOperation (its state before and after) to `undo` when one is given; the caller
// records the batch as one step.
#include <cstdint>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/OperationInterfaces.h"

namespace kestrix {

// The entity's state before an edit, to restore or to record.
com::ComPtr<IUxDbEntity> SnapshotEntity(IUxDbEntity* entity);
// Adds a ModifyElementOperation (before, after) to `undo`; nothing without a batch.
void RecordEntityEdit(IBatchOperation* undo, IUxDbEntity* before, IUxDbEntity* entity);

// 1 when the start point moved to the contour point picked at (x, y), else 0. Lead points that lay
// on the old start follow it; ones placed apart stay.
int32_t MoveStartPoint(IZvApplication* app, LONG id, double x, double y, double tol, IBatchOperation* undo);

// 1 when the start point moved, both lead points went onto it and the path was rebuilt from the
// lead attributes (which take the new start point). Lead values the builder refuses change
// nothing (0, with the builder's error info).
int32_t MoveLeadStartPoint(IZvApplication* app, LONG id, double x, double y, double tol, IBatchOperation* undo);

// 0 when the source is no closed contour; else gives every other closed contour of the same shape
// (width, height, length and area within 0.1), that has no valid lead lines and lies on an
// unlocked layer that is selectable or visible, the source's start point at the same place in its
// box, the same lead point offsets and the same direction, lists those ids in drawing order in
// `ids`, and returns 1.
int32_t CopyStartPointToSimilar(IZvApplication* app, LONG id, IdList& ids, double tol, IBatchOperation* undo);

}  // namespace kestrix
