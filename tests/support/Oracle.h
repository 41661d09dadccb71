#pragma once
// Runs oracle.py (shapely and scipy under /usr/bin/python3) on a batch of commands, all in one
// process, and hands back each command's numbers by its id.
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

class Oracle {
public:
    // kind and fields as oracle.py reads them; id names the answer.
    void Add(const std::string& kind, const std::string& id, const std::string& fields);
    // Runs the script once; an empty map (and a test failure) when it cannot run.
    std::map<std::string, std::vector<double>> Run() const;

private:
    std::ostringstream commands_;
};

// Numbers written so that the script reads back the very same doubles.
std::string Num(double value);
std::string Nums(const std::vector<double>& values);  // the count, then the numbers

// The count, then x and y of each point.
template <class Point>
std::string Points(const std::vector<Point>& points) {
    std::string text = std::to_string(points.size());
    for (const Point& p : points) text += " " + Num(p.x) + " " + Num(p.y);
    return text;
}

}  // namespace testing_support
