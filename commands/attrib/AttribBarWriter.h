#pragma once
// The attribute bar as the editor writes to it: texts in UTF-8, one page code per writer. A failed
// call of the bar raises the wrappers' error (CoreCalls.h); the editor's method guard returns it.
//
// Also the reading of the values the bar sends back, by the rules every row shares: numbers with
// the C library's atof and atoi rules in the C locale (text without a number, or a number that is
// not finite, reads as 0), checks on when the whole number is not 0, codes and list texts compared
// without regard to (ASCII) case.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/interfaces/LibraryContracts.h"

namespace kestrix {

class AttribBarWriter {
public:
    AttribBarWriter(IUxAttribEditManager* bar, std::string_view page) : bar_(bar), page_(page) {}

    void Page(const std::string& caption);
    void Title(const std::string& caption);
    void String(std::string_view code, const std::string& caption, const std::string& value);
    void Check(std::string_view code, const std::string& caption, bool on);
    void List(std::string_view code, const std::string& caption, const std::vector<std::string>& items,
              const std::string& current);
    void SetValue(std::string_view code, const std::string& value);
    void SetActive(std::string_view code);
    void DeleteAll();

private:
    IUxAttribEditManager* bar_;
    std::string page_;
};

// "%.4f" and "%d" as the rows show them.
std::string DecimalText(double value);
std::string CountText(long value);

double ReadNumber(std::string_view text);

// The scale factor that brings a size of `old` to `size` as it is measured afterwards, to half the
// last decimal a DecimalText row shows. A curve's bound is measured on a flattening whose points
// do not scale with the curve, so size / old alone can come back a few ten-thousandths off
// ("100.0006" for a typed 100); `measureScaled` measures the size after a trial scale by a factor
// and leaves the drawing as it was. A few refinements at most.
double FactorForMeasuredSize(double old, double size, const std::function<double(double)>& measureScaled);
int ReadWhole(std::string_view text);
bool ReadCheck(std::string_view text);
bool SameCode(std::string_view a, std::string_view b);
// The position of the first item equal to the text (without regard to case); -1 when none is.
int FindItem(const std::vector<std::string>& items, std::string_view text);

}  // namespace kestrix
