/*
 * Implements variants, which are tagged values that may own a string, an interface reference or an
 * array, and the arrays themselves. VariantChangeType first looks through a by-reference source,
 * then Convert picks a route: most numeric conversions pass through one long double, and text is
 * parsed or formatted without regard to locale. Ownership follows the type tag, so copying
 * duplicates strings and arrays and adds a reference to interfaces, while clearing undoes this.
 * Variants and arrays call each other, since an array may hold variants and a variant may hold an
 * array. Results are built completely before a destination is cleared, so a failed copy or
 * conversion leaves the destination as it was.
 */
#include "platform/com/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/TextCodec.h"

void VariantInit(VARIANT* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // A by-reference variant only points at a value that belongs to someone else, so nothing is
    // freed.
    if (v->vt & VT_BYREF) {
        VariantInit(v);
        return S_OK;
    }
    if (v->vt & VT_ARRAY) {
        SafeArrayDestroy(v->parray);
    } else {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            // Both interface types keep their pointer in the same union slot, so one Release
            // through punkVal serves them both.
            if (v->punkVal) v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    // The bitwise copy is complete for plain values and for by-reference ones, which go on
    // pointing at the same target. The branches below replace or count what the copy must own.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (src->parray) {
                const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                if (!copy.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    // Cleared only now, when nothing can fail any more. This also lets src lie inside something
    // that dest owns, such as an element of its array.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace {

// The types that NumericValue can read and NumberToVariant can write. VT_ERROR is left out, so
// error codes don't convert to numbers or text.
bool IsNumericType(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// long double keeps every 64-bit integer exactly, so one intermediate serves all numeric types.
long double NumericValue(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1:
        return v.cVal;
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_I8:
        return v.llVal;
    case VT_INT:
        return v.intVal;
    case VT_UI1:
        return v.bVal;
    case VT_UI2:
        return v.uiVal;
    case VT_UI4:
        return v.ulVal;
    case VT_UI8:
        return v.ullVal;
    case VT_UINT:
        return v.uintVal;
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_DATE:
        return v.date;
    case VT_CY:
        return static_cast<long double>(v.cyVal.int64) / 10000.0L;
    case VT_BOOL:
        // True counts as -1, like VARIANT_TRUE. Converted to VT_I4 it gives -1, and to an unsigned
        // type it overflows.
        return v.boolVal ? -1 : 0;
    default:
        return 0;
    }
}

template <class T>
HRESULT ToInteger(long double value, T& out) {
    // NaN fails every comparison, so it would slip through the range test below into an undefined
    // cast.
    if (std::isnan(value)) return DISP_E_OVERFLOW;
    // 2.5 becomes 2 and 3.5 becomes 4. Rounding comes before the range test, so 255.4 still fits a
    // byte while 255.6 overflows.
    const long double rounded = std::nearbyint(value);  // default rounding: half to even
    if (rounded < static_cast<long double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<long double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(rounded);
    return S_OK;
}

// Overwrites `out` without clearing it, so it must not own anything. After a failure its type is
// already set, and callers should discard it.
HRESULT NumberToVariant(long double value, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    out.vt = vt;
    switch (vt) {
    case VT_I1:
        return ToInteger(value, out.cVal);
    case VT_I2:
        return ToInteger(value, out.iVal);
    case VT_I4:
        return ToInteger(value, out.lVal);
    case VT_I8:
        return ToInteger(value, out.llVal);
    case VT_INT:
        return ToInteger(value, out.intVal);
    case VT_UI1:
        return ToInteger(value, out.bVal);
    case VT_UI2:
        return ToInteger(value, out.uiVal);
    case VT_UI4:
        return ToInteger(value, out.ulVal);
    case VT_UI8:
        return ToInteger(value, out.ullVal);
    case VT_UINT:
        return ToInteger(value, out.uintVal);
    case VT_R4:
        // A finite value beyond the range of float is an overflow, but infinity and NaN have float
        // forms and pass through.
        if (std::fabs(value) > std::numeric_limits<float>::max() && std::isfinite(value)) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(value);
        return S_OK;
    case VT_R8:
    case VT_DATE:
        out.dblVal = static_cast<double>(value);
        return S_OK;
    case VT_CY:
        // Scaling comes before rounding, so four decimals survive: 1.23456 becomes 12345.6 and is
        // stored as 12346, that is 1.2346.
        return ToInteger(value * 10000.0L, out.cyVal.int64);
    case VT_BOOL:
        out.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::string FormatDouble(double value, int significantDigits) {
    // Negative zero also compares equal to 0, so it loses its sign here.
    if (value == 0) return "0";
    // to_chars, not printf: the text must read back in any locale, and printf follows LC_NUMERIC.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, significantDigits).ptr;
    std::string out(text, end);
    // to_chars writes a small exponent letter; 1e+20 comes out as 1E+20.
    std::replace(out.begin(), out.end(), 'e', 'E');
    return out;
}

// Days from 1899-12-30, the zero of the date type, via the civil-from-days algorithm.
void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    // Shifts the count to start at 1 March of year 0. Years that begin in March have their leap
    // day at the very end, which keeps month lengths regular. Day 0 gives z = 693899.
    const int64_t z = days - 25569 + 719468;  // 25569: 1970-01-01 as a date-type day
    // A 400-year era has 146097 days. C++ division truncates toward zero, so negative values are
    // shifted first to round down: z = -1 belongs to era -1.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. For day 0, doe is 109511 and this gives 299;
    // with era 4 that is the March-based year 1899.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. For day 0, doy is 304, so mp is 9 (December) and d is 30,
    // which yields 1899-12-30.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The inverse of CivilFromDays. For 1970-01-01 the March-based year is 1969, era 4, doy 306 and
// doe 135080; the sum comes to 719468 and the result to 25569.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;  // unix days → date-type days
}

std::optional<std::string> FormatDate(double date) {
    // Infinity, NaN and days more than three million from zero get no text, which Convert reports
    // as a type mismatch.
    if (!std::isfinite(date) || std::fabs(date) > 3e6) return std::nullopt;
    // The date type keeps the time as the fraction's distance from the whole day, also for
    // negative dates.
    const double whole = std::trunc(date);
    // For -1.25 the whole day is -1 and the fraction 0.25, so the text is 1899-12-29 06:00:00.
    double fraction = std::fabs(date - whole);
    int64_t seconds = std::llround(fraction * 86400.0);
    int64_t day = static_cast<int64_t>(whole);
    // Rounding to whole seconds can fill up the day: 1.999999 rounds to 86400 seconds and becomes
    // day 2 at midnight. Negative dates carry away from zero, since their fraction counts in that
    // direction.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += date < 0 ? -1 : 1;
    }
    int y, m, d;
    CivilFromDays(day, y, m, d);
    char text[40];
    const int hh = static_cast<int>(seconds / 3600), mm = static_cast<int>(seconds / 60 % 60),
              ss = static_cast<int>(seconds % 60);
    // Day zero with a time stands for a time alone, so 0.5 reads 12:00:00. Midnight drops its
    // time, and 0 itself reads 1899-12-30.
    if (day == 0 && seconds != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hh, mm, ss);
    else if (seconds == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mm, ss);
    return std::string(text);
}

std::optional<double> ParseDate(std::string_view text) {
    int y = 1899, m = 12, d = 30, hh = 0, mm = 0, ss = 0;
    const std::string s(text);
    char tail = 0;
    bool ok = false;
    // The final %c catches leftover text: 2020-01-02x fills four items in the date form instead of
    // three and is refused.
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &m, &d, &hh, &mm, &ss, &tail) == 6)
        ok = true;
    else if (std::sscanf(s.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) == 3)
        ok = true;
    else if (std::sscanf(s.c_str(), "%d:%d:%d%c", &hh, &mm, &ss, &tail) == 3)
        ok = true;
    if (!ok || m < 1 || m > 12 || d < 1 || d > 31 || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59)
        return std::nullopt;
    const double day = static_cast<double>(DaysFromCivil(y, m, d));
    const double time = (hh * 3600 + mm * 60 + ss) / 86400.0;
    // Mirrors FormatDate: before day zero the time is subtracted, so 1899-12-29 06:00:00 gives
    // -1.25 and not -0.75.
    return day < 0 ? day - time : day + time;
}

std::string FormatCurrency(int64_t scaled) {
    const bool negative = scaled < 0;
    // Negated as unsigned, because the most negative int64_t has no positive counterpart.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction) {
        char digits[8];
        // Padding to four digits keeps the place value: a fraction of 5 is .0005, and 2500 becomes
        // .2500 and then .25. The trimming stops in time because the fraction isn't zero.
        std::snprintf(digits, sizeof digits, ".%04llu", static_cast<unsigned long long>(fraction));
        std::string f = digits;
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return negative ? "-" + text : text;
}

// Integers are formatted from their own fields, so they keep every digit. A type without a text
// form gives nullopt.
std::optional<std::string> NumberText(const VARIANT& v, WORD flags) {
    switch (v.vt) {
    case VT_I1:
        return std::to_string(v.cVal);
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_I8:
        return std::to_string(v.llVal);
    case VT_INT:
        return std::to_string(v.intVal);
    case VT_UI1:
        return std::to_string(v.bVal);
    case VT_UI2:
        return std::to_string(v.uiVal);
    case VT_UI4:
        return std::to_string(v.ulVal);
    case VT_UI8:
        return std::to_string(v.ullVal);
    case VT_UINT:
        return std::to_string(v.uintVal);
    case VT_R4:
        // Seven digits for float and fifteen for double hide binary noise: 0.1f reads 0.1, and 0.1
        // + 0.2 reads 0.3.
        return FormatDouble(v.fltVal, 7);
    case VT_R8:
        return FormatDouble(v.dblVal, 15);
    case VT_CY:
        return FormatCurrency(v.cyVal.int64);
    case VT_DATE:
        return FormatDate(v.date);
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL) return std::string(v.boolVal ? "True" : "False");
        return std::string(v.boolVal ? "-1" : "0");
    default:
        return std::nullopt;
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Decimal text in the C form; the whole text must be the number.
std::optional<long double> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    // Integers parse exactly, so that 64-bit values survive the round trip.
    int64_t i = 0;
    auto [ip, iec] = std::from_chars(text.data(), text.data() + text.size(), i);
    // Accepted only if the parse used up the text: 12.5 stops at the point and goes on to the
    // floating-point attempt.
    if (iec == std::errc() && ip == text.data() + text.size()) return static_cast<long double>(i);
    // Reaches the upper half of the unsigned range, such as 18446744073709551615, which int64_t
    // can't hold.
    uint64_t u = 0;
    auto [up, uec] = std::from_chars(text.data(), text.data() + text.size(), u);
    if (uec == std::errc() && up == text.data() + text.size()) return static_cast<long double>(u);
    double d = 0;
    auto [dp, dec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (dec == std::errc::result_out_of_range) return std::nullopt;
    if (dec != std::errc() || dp != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<long double>(d);
}

HRESULT TextToVariant(std::string_view text, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    // Other text falls through to the number route, so "2" also becomes true and "0" false.
    if (vt == VT_BOOL) {
        const std::string_view t = Trim(text);
        if (EqualsIgnoreCase(t, "true") || EqualsIgnoreCase(t, "#TRUE#")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsIgnoreCase(t, "false") || EqualsIgnoreCase(t, "#FALSE#")) {
            out.vt = VT_BOOL;
            out.boolVal = VARIANT_FALSE;
            return S_OK;
        }
    }
    if (vt == VT_DATE) {
        if (const auto date = ParseDate(Trim(text))) {
            out.vt = VT_DATE;
            out.date = *date;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    const auto number = ParseNumber(text);
    if (!number) return DISP_E_TYPEMISMATCH;
    return NumberToVariant(*number, vt, out);
}

// A by-reference variant seen as the value it points at (no ownership is taken).
std::optional<VARIANT> Dereference(const VARIANT& v) {
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = v.vt & ~VT_BYREF;
    // A null pointer has no value to see; VariantChangeType turns the nullopt into
    // DISP_E_BADVARTYPE.
    if (!v.byref) return std::nullopt;
    // A shallow copy of the variant pointed at: its string, array or interface still belongs to
    // the original, so the copy must never be cleared.
    if (plain.vt == VT_VARIANT) return *static_cast<const VARIANT*>(v.byref);
    if (plain.vt & VT_ARRAY) {
        plain.parray = *static_cast<SAFEARRAY**>(v.byref);
        return plain;
    }
    switch (plain.vt) {
    case VT_I1:
    case VT_UI1:
        // Types of one width share the union's storage, so copying the raw bytes serves signed,
        // unsigned and floating types alike.
        std::memcpy(&plain.bVal, v.byref, 1);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        std::memcpy(&plain.iVal, v.byref, 2);
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        std::memcpy(&plain.lVal, v.byref, 4);
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        std::memcpy(&plain.llVal, v.byref, 8);
        break;
    case VT_BSTR:
        plain.bstrVal = *static_cast<BSTR*>(v.byref);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        plain.punkVal = *static_cast<IUnknown**>(v.byref);
        break;
    default:
        return std::nullopt;
    }
    return plain;
}

// Fills `out` with a value that owns its contents and is independent of `src`. The order of the
// tests matters: equal types are copied first, so arrays, nulls and errors can still convert to
// their own type before the refusals below.
HRESULT Convert(const VARIANT& src, VARTYPE vt, WORD flags, VARIANT& out) {
    VariantInit(&out);
    if (src.vt == vt) return VariantCopy(&out, &src);
    if ((vt & VT_ARRAY) || (src.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    // Anything but an array can become empty; the value is simply dropped.
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_NULL) {
        // Only an empty value turns into null, and below null converts to nothing else.
        if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        if (!src.punkVal) return S_OK;
        // Asks the object itself, since not every IUnknown offers IDispatch. The reference that
        // comes back belongs to `out`.
        const HRESULT hr = src.punkVal->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch,
                                                       reinterpret_cast<void**>(&out.punkVal));
        if (FAILED(hr)) {
            // Leaves no interface type behind in a result that holds no reference.
            VariantInit(&out);
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    if (vt == VT_BSTR) {
        std::optional<std::string> text;
        if (src.vt == VT_EMPTY)
            text = std::string();
        else if (IsNumericType(src.vt))
            text = NumberText(src, flags);
        if (!text) return DISP_E_TYPEMISMATCH;
        out.vt = VT_BSTR;
        out.bstrVal = com::AllocBstrFromUtf8(*text);
        return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    if (!IsNumericType(vt)) return DISP_E_TYPEMISMATCH;
    // Empty counts as zero: 0 in a number, false in a boolean, day zero in a date.
    if (src.vt == VT_EMPTY) return NumberToVariant(0, vt, out);
    if (src.vt == VT_BSTR) return TextToVariant(com::BstrToUtf8(src.bstrVal), vt, out);
    if (!IsNumericType(src.vt)) return DISP_E_TYPEMISMATCH;
    // Dates and booleans don't convert into each other, although both are numeric types and each
    // converts to and from plain numbers.
    if (src.vt == VT_DATE || vt == VT_DATE) {
        if (src.vt == VT_BOOL || vt == VT_BOOL) return DISP_E_TYPEMISMATCH;
    }
    return NumberToVariant(NumericValue(src), vt, out);
}

}  // namespace

// Converts into a temporary and moves it into dest at the end, so dest may be the same variant as
// src. Asking for the type a by-reference source points at yields an owned copy of that value.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    if (vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
    // A borrowed view: its contents still belong to src or to the target of the reference, so it
    // is never cleared.
    VARIANT source = *src;
    if (src->vt & VT_BYREF) {
        const auto plain = Dereference(*src);
        if (!plain) return DISP_E_BADVARTYPE;
        source = *plain;
    }
    VARIANT result;
    const HRESULT hr = Convert(source, vt, flags, result);
    if (FAILED(hr)) return hr;
    VariantClear(dest);  // also when dest == src: the result no longer refers to it
    *dest = result;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// SAFEARRAY

namespace {

// Bytes per element, or 0 for a type arrays can't hold; SafeArrayCreate refuses those.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// One dimension without elements makes the whole count 0, and the loops over elements then never
// touch the null pvData.
size_t ElementCount(const SAFEARRAY* a) {
    size_t n = 1;
    for (USHORT i = 0; i < a->cDims; ++i) n *= a->rgsabound[i].cElements;
    return n;
}

// Gives up what the elements own but not their storage. The slots still hold the old pointers
// afterwards, so the memory must be freed or overwritten next.
void ReleaseElements(SAFEARRAY* a) {
    const size_t n = ElementCount(a);
    for (size_t i = 0; i < n; ++i) {
        char* item = static_cast<char*>(a->pvData) + i * a->cbElements;
        if (a->vt == VT_BSTR) {
            SysFreeString(*reinterpret_cast<BSTR*>(item));
        } else if (a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) {
            if (auto* p = *reinterpret_cast<IUnknown**>(item)) p->Release();
        } else if (a->vt == VT_VARIANT) {
            VariantClear(reinterpret_cast<VARIANT*>(item));
        }
    }
}

// Offset of an element, or nullopt when an index is outside its bounds.
std::optional<size_t> ElementOffset(const SAFEARRAY* a, const LONG* indices) {
    size_t offset = 0;
    size_t stride = 1;
    for (USHORT i = 0; i < a->cDims; ++i) {
        const SAFEARRAYBOUND& b = a->rgsabound[i];
        // Computed in 64 bits, since an index minus a negative lower bound can exceed 32.
        const int64_t k = static_cast<int64_t>(indices[i]) - b.lLbound;
        if (k < 0 || k >= static_cast<int64_t>(b.cElements)) return std::nullopt;
        // The first dimension varies fastest. With 3 elements from 1 and 4 from 0, indices (2, 3)
        // give 1 + 3 * 3 = 10, which is byte 40 for VT_I4.
        offset += static_cast<size_t>(k) * stride;
        stride *= b.cElements;
    }
    return offset * a->cbElements;
}

// Makes an owned copy and overwrites `to` without releasing what was there. Callers pass storage
// that owns nothing, or keep the old bytes for release afterwards.
HRESULT CopyElementValue(VARTYPE vt, ULONG size, void* to, const void* from) {
    if (vt == VT_BSTR) {
        BSTR s = *static_cast<const BSTR*>(from);
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* p = *static_cast<IUnknown* const*>(from);
        if (p) p->AddRef();
        *static_cast<IUnknown**>(to) = p;
        return S_OK;
    }
    if (vt == VT_VARIANT) {
        // VariantCopy clears its destination, and `to` may be raw memory whose bytes would be
        // taken for something to free.
        VariantInit(static_cast<VARIANT*>(to));
        return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
    }
    std::memcpy(to, from, size);
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    const ULONG size = ElementSize(vt);
    if (size == 0 || dims == 0 || dims > 64 || !bounds) return nullptr;
    size_t count = 1;
    for (UINT i = 0; i < dims; ++i) {
        // Dividing instead of multiplying keeps the test itself from overflowing; it ensures that
        // the count times the element size fits a size_t.
        if (bounds[i].cElements && count > (SIZE_MAX / size) / bounds[i].cElements) return nullptr;
        count *= bounds[i].cElements;
    }
    auto* a = new (std::nothrow) SAFEARRAY{};
    if (!a) return nullptr;
    a->rgsabound = new (std::nothrow) SAFEARRAYBOUND[dims];
    // Zeroed memory makes each new element a valid null string, null interface, empty variant or
    // number 0, so elements can be replaced or released at once.
    a->pvData = count ? std::calloc(count, size) : nullptr;
    // Either allocation may have failed; delete[] and free both accept null, so one path cleans up
    // both cases.
    if (!a->rgsabound || (count && !a->pvData)) {
        delete[] a->rgsabound;
        std::free(a->pvData);
        delete a;
        return nullptr;
    }
    a->cDims = static_cast<USHORT>(dims);
    a->cbElements = size;
    a->vt = vt;
    std::copy(bounds, bounds + dims, a->rgsabound);
    return a;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
    if (!a) return S_OK;
    // Someone still holds the pointer from SafeArrayAccessData, so the array stays whole until the
    // locks are given back.
    if (a->cLocks) return DISP_E_ARRAYISLOCKED;
    ReleaseElements(a);
    std::free(a->pvData);
    delete[] a->rgsabound;
    delete a;
    return S_OK;
}

// Copies bounds and elements, with strings duplicated and interfaces counted. A null source is a
// valid empty case: S_OK with a null copy.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (!copy) return E_INVALIDARG;
    *copy = nullptr;
    if (!source) return S_OK;
    SAFEARRAY* a = SafeArrayCreate(source->vt, source->cDims, source->rgsabound);
    if (!a) return E_OUTOFMEMORY;
    const size_t n = ElementCount(source);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * source->cbElements;
        const HRESULT hr = CopyElementValue(source->vt, source->cbElements, static_cast<char*>(a->pvData) + at,
                                            static_cast<const char*>(source->pvData) + at);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero, so the half-filled array can be destroyed
            // in the ordinary way.
            SafeArrayDestroy(a);
            return hr;
        }
    }
    *copy = a;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* a) { return a ? a->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* a) { return a ? a->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* a, VARTYPE* vt) {
    if (!a || !vt) return E_INVALIDARG;
    *vt = a->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* a, UINT dim, LONG* bound) {
    if (!a || !bound) return E_INVALIDARG;
    // Dimensions are numbered from 1, unlike the rgsabound array.
    if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
    *bound = a->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* a, UINT dim, LONG* bound) {
    if (!a || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > a->cDims) return DISP_E_BADINDEX;
    // The upper bound is inclusive: 3 elements from 1 end at 3. An empty dimension ends just below
    // its lower bound, so 0 elements from 0 give -1.
    const SAFEARRAYBOUND& b = a->rgsabound[dim - 1];
    *bound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data) {
    if (!a || !data) return E_INVALIDARG;
    // Each access needs its own SafeArrayUnaccessData; until the count is back at 0,
    // SafeArrayDestroy refuses the array.
    ++a->cLocks;
    *data = a->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* a) {
    if (!a) return E_INVALIDARG;
    // An unmatched call is refused, because the unsigned count would wrap and lock the array for
    // good.
    if (a->cLocks == 0) return E_UNEXPECTED;
    --a->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* indices, void* value) {
    if (!a || !indices || !value) return E_INVALIDARG;
    const auto at = ElementOffset(a, indices);
    if (!at) return DISP_E_BADINDEX;
    // The caller owns the copied string, reference or variant and must release it. `value` is
    // overwritten, so it should own nothing beforehand.
    return CopyElementValue(a->vt, a->cbElements, value, static_cast<const char*>(a->pvData) + *at);
}

HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* indices, const void* value) {
    if (!a || !indices) return E_INVALIDARG;
    const auto at = ElementOffset(a, indices);
    if (!at) return DISP_E_BADINDEX;
    char* item = static_cast<char*>(a->pvData) + *at;
    // The stored value is released only after the new one is copied, in case they are the same.
    alignas(VARIANT) char old[sizeof(VARIANT)];
    // Keeps the former element as raw bytes, which hold its only ownership while the slot is being
    // overwritten.
    std::memcpy(old, item, a->cbElements);
    const void* source = value;
    // Strings and interfaces are put from the value itself, the others from a pointer to it.
    if (a->vt == VT_BSTR || a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) source = &value;
    const HRESULT hr = CopyElementValue(a->vt, a->cbElements, item, source);
    if (FAILED(hr)) {
        // A failed variant copy has already emptied the slot, so the old bytes go back and the
        // element keeps its value.
        std::memcpy(item, old, a->cbElements);
        return hr;
    }
    if (a->vt == VT_BSTR) SysFreeString(*reinterpret_cast<BSTR*>(old));
    if ((a->vt == VT_UNKNOWN || a->vt == VT_DISPATCH) && *reinterpret_cast<IUnknown**>(old))
        (*reinterpret_cast<IUnknown**>(old))->Release();
    if (a->vt == VT_VARIANT) VariantClear(reinterpret_cast<VARIANT*>(old));
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

namespace com {

Variant Variant::I2(SHORT v) {
    Variant r;
    r.vt = VT_I2;
    r.iVal = v;
    return r;
}
Variant Variant::I4(LONG v) {
    Variant r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}
Variant Variant::R4(float v) {
    Variant r;
    r.vt = VT_R4;
    r.fltVal = v;
    return r;
}
Variant Variant::R8(double v) {
    Variant r;
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
}
Variant Variant::UI1(BYTE v) {
    Variant r;
    r.vt = VT_UI1;
    r.bVal = v;
    return r;
}
Variant Variant::Bool(bool v) {
    Variant r;
    r.vt = VT_BOOL;
    r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}
// Copies the text into a string that the variant owns, so the view needs to last only for this
// call.
Variant Variant::String(std::u16string_view text) {
    Variant r;
    r.vt = VT_BSTR;
    r.bstrVal = AllocBstr(text);
    return r;
}
Variant Variant::Utf8(std::string_view text) {
    Variant r;
    r.vt = VT_BSTR;
    r.bstrVal = AllocBstrFromUtf8(text);
    return r;
}
// A string variant without an allocated string. VariantCopy keeps the pointer null instead of
// making an empty string of it.
Variant Variant::NullString() {
    Variant r;
    r.vt = VT_BSTR;
    r.bstrVal = nullptr;
    return r;
}
Variant Variant::Unknown(IUnknown* p) {
    Variant r;
    r.vt = VT_UNKNOWN;
    r.punkVal = p;
    // The variant takes a reference of its own, and the caller still has to release the one it
    // holds.
    if (p) p->AddRef();
    return r;
}

std::string Variant::ToUtf8() const {
    Variant text;
    // No flags are passed, so booleans read -1 or 0 and not True or False. A value without a text
    // form gives an empty string, just like an empty variant.
    if (FAILED(VariantChangeType(&text, this, 0, VT_BSTR))) return {};
    return BstrToUtf8(text.bstrVal);
}

}  // namespace com
