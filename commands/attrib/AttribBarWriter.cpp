/*
 * Turns UTF-8 texts into BSTR calls on the attribute bar, with the writer's page code as first
 * argument, and reads the texts the bar sends back as numbers, switches and list positions. The
 * writer holds the bar as a plain pointer, so the bar must outlive it. The free functions keep no
 * state of their own.
 */
#include "commands/attrib/AttribBarWriter.h"

#include <algorithm>
#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The temporary lives to the end of the full expression, so a pointer from Get() is good for the
// call it is passed to and must not be kept.
com::Bstr Text(std::string_view text) { return com::Bstr::FromUtf8(text); }

}  // namespace

void AttribBarWriter::Page(const std::string& caption) {
    Call(bar_, &IUxAttribEditManager::AddPage, Text(page_).Get(), Text(caption).Get());
}

void AttribBarWriter::Title(const std::string& caption) {
    Call(bar_, &IUxAttribEditManager::AddTitle, Text(page_).Get(), Text(caption).Get());
}

void AttribBarWriter::String(std::string_view code, const std::string& caption, const std::string& value) {
    Call(bar_, &IUxAttribEditManager::AddStringValue, Text(page_).Get(), Text(code).Get(), Text(caption).Get(),
         Text(value).Get());
}

void AttribBarWriter::Check(std::string_view code, const std::string& caption, bool on) {
    Call(bar_, &IUxAttribEditManager::AddCheck, Text(page_).Get(), Text(code).Get(), Text(caption).Get(),
         on ? VARIANT_TRUE : VARIANT_FALSE);
}

void AttribBarWriter::List(std::string_view code, const std::string& caption, const std::vector<std::string>& items,
                           const std::string& current) {
    // The items go over as one array object, but the current choice goes as text, not as a
    // position.
    const auto list = CreateCoreObject<IArrayString>(CLSID_ArrayString);
    for (const std::string& item : items) Call(list, &IArrayString::Add, Text(item).Get());
    Call(bar_, &IUxAttribEditManager::AddList, Text(page_).Get(), Text(code).Get(), Text(caption).Get(), list.Get(),
         Text(current).Get());
}

void AttribBarWriter::SetValue(std::string_view code, const std::string& value) {
    Call(bar_, &IUxAttribEditManager::SetAttribValue, Text(page_).Get(), Text(code).Get(), Text(value).Get());
}

void AttribBarWriter::SetActive(std::string_view code) {
    Call(bar_, &IUxAttribEditManager::SetActiveAttrib, Text(page_).Get(), Text(code).Get());
}

void AttribBarWriter::DeleteAll() { Call(bar_, &IUxAttribEditManager::DeleteAllAttrib, Text(page_).Get()); }

std::string DecimalText(double value) { return shell::FormatFixed(value, 4); }

std::string CountText(long value) { return std::to_string(value); }

double ReadNumber(std::string_view text) {
    const double value = shell::ParseDouble(text);
    return std::isfinite(value) ? value : 0.0;
}

int ReadWhole(std::string_view text) { return shell::ParseInt(text); }

// `old` must not be 0, since the first trial factor divides by it.
double FactorForMeasuredSize(double old, double size, const std::function<double(double)>& measureScaled) {
    constexpr double kHalfLastDecimal = 0.00005;  // DecimalText shows four decimals
    constexpr int kRefinements = 4;
    double factor = size / old;
    for (int step = 0; step < kRefinements; ++step) {
        const double measured = measureScaled(factor);
        // A measured size that is not finite or is practically 0 cannot serve as a divisor, so the
        // factor reached so far stands.
        if (!std::isfinite(measured) || std::fabs(measured) < kHalfLastDecimal) break;
        if (std::fabs(measured - size) < kHalfLastDecimal) break;
        // Corrects by the ratio still missing: for old 50 and size 100 the factor starts at 2, and
        // a measured 100.0006 makes it 2 * 100 / 100.0006, about 1.999988. The correction of the
        // last round is returned without being measured again.
        factor *= size / measured;
    }
    return factor;
}

// Goes by the whole number, so "-1" is on but "0.5" is off.
bool ReadCheck(std::string_view text) { return ReadWhole(text) != 0; }

bool SameCode(std::string_view a, std::string_view b) {
    // With both end iterators given, texts of different length are unequal and neither is read
    // past its end. Bytes outside A to Z, UTF-8 sequences included, must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

int FindItem(const std::vector<std::string>& items, std::string_view text) {
    for (size_t k = 0; k < items.size(); ++k)
        if (SameCode(items[k], text)) return static_cast<int>(k);
    return -1;
}

}  // namespace kestrix
