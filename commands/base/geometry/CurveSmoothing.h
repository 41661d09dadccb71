#pragma once
// The curve smoothing driver of the smooth-lines command: a curve's vertex list is cut at long
// segments and sharp corners, and each run is smoothed with the point smoother, so that jagged
// outlines become smooth while their corners and long straight edges stay.
#include "commands/base/geometry/GeometryTypes.h"
#include "core/interfaces/GeometryInterfaces.h"

namespace kestrix {

// The angle between two vectors in degrees, 0 to 180, with the factor 57.295780490442965
// (180 / 3.1415926) that the stored drawings' corner settings were chosen with. 0 when either
// vector has no length.
double AngleBetweenVectorsDeg(double ux, double uy, double uz, double vx, double vy, double vz);

// The curve (CurveToCubicVertexList, then RemoveNearDuplicates at 0.001) smoothed run by run with
// a step of 0.15: a run ends before a segment longer than maxLen, and at a vertex where the path
// turns by more than cornerDeg when the segment after it is longer than 0.5; the segment between
// two runs stays straight. A path whose ends lie within 0.0001 comes back closed on its first
// vertex. Every vertex of the result has kind 0; neighbours closer than 0.001 are merged. Failures
// raise the wrapper's error as CurveToCubicVertexList does, and so does a result of more than
// kMaxSampleCount points (E_INVALIDARG).
VertexArray SmoothCurve(IUxGeEntity2d* curve, double maxLen, double cornerDeg);

}  // namespace kestrix
