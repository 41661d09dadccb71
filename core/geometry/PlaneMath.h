#pragma once
// The point and vector operations that the point, vector and box classes hand to the geometry
// library (platform/ge): rotation, reflection, scaling, direction angles and the parallel and
// perpendicular tests, on plain coordinate pairs.
namespace ux::plane {

struct Xy {
    double x = 0.0;
    double y = 0.0;
};

// Counter-clockwise for a positive angle (radians).
Xy RotatedAbout(Xy point, double angle, Xy centre);
// Reflection in the infinite line through the two points; coinciding points leave it unchanged.
Xy MirroredIn(Xy point, Xy linePoint1, Xy linePoint2);
Xy ScaledAbout(Xy point, double factor, Xy centre);

Xy RotatedVector(Xy vector, double angle);
// Reflection in a line running along lineDirection; a zero direction changes nothing.
Xy MirroredVector(Xy vector, Xy lineDirection);
// Direction angle in [0, 2π); 0 for the zero vector.
double DirectionAngle(Xy vector);
// The unsigned angle between two directions, in [0, π]; 0 when either is the zero vector.
double AngleBetween(Xy a, Xy b);
// Both longer than |equalVector| and the sine (cosine) of the angle between them within it.
bool AreParallel(Xy a, Xy b, double equalVector);
bool ArePerpendicular(Xy a, Xy b, double equalVector);

}  // namespace ux::plane
