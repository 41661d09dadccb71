#pragma once
// Runs ge_oracle.py (shapely and scipy under /usr/bin/python3) on a batch of commands and hands
// back each command's numbers.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ge/Point2d.h"

namespace ge_test {

class Oracle {
public:
    // kind and fields as ge_oracle.py reads them; id names the answer.
    void add(const std::string& kind, const std::string& id, const std::string& fields);
    // Runs the script once; an empty map (and a test failure) when it cannot run.
    std::map<std::string, std::vector<double>> run() const;

private:
    std::ostringstream commands_;
};

// Numbers written so that the script reads back the very same doubles.
std::string Num(double value);
std::string Points(const std::vector<ge::Point2d>& points);

}  // namespace ge_test
