#pragma once
// Running shapely_oracle.py (beside this file) under the system interpreter: the geometry tests
// and the offset benchmark compare against shapely's answers.
#include <string>
#include <vector>

#include "commands/base/GeometryTypes.h"

namespace kestrix_test {

// Whether /usr/bin/python3 can import shapely.
bool ShapelyAvailable();

// Writes `json` to a temporary file, runs the oracle in `mode` on it and returns its output
// lines. Throws std::runtime_error when the oracle fails.
std::vector<std::string> RunShapelyOracle(const std::string& mode, const std::string& json);

// JSON text of a point list: [[x, y], ...] with every digit of each double.
std::string PointsJson(const kestrix::PointArray& points);

}  // namespace kestrix_test
