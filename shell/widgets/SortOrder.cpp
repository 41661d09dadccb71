#include "shell/widgets/SortOrder.h"

#include <locale.h>
#include <QLocale>
#include <QString>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace shell {

namespace {

template <class T>
int Compare(const T& first, const T& second) {
    if (first < second) return -1;
    if (second < first) return 1;
    return 0;
}

// The whole text as the C unsigned conversion with base 16 reads it.
std::optional<unsigned long> ReadHexadecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || *end != '\0') return std::nullopt;
    return value;
}

// The C real conversion in the C locale, whatever locale the process runs in.
double ReadRealInCLocale(const char* text, char** end) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text, end, cLocale);
}

// The whole text as a real number, or a real number followed by one "%".
std::optional<double> ReadReal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = ReadRealInCLocale(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    if (*end == '%') ++end;
    if (*end != '\0') return std::nullopt;
    return value;
}

// A date and time as the user writes them (the locale's forms), or in ISO form; a date alone is
// its midnight, a time alone is on the first day.
std::optional<QDateTime> ReadDateTime(const std::string& text) {
    const QString written = QString::fromStdString(text).trimmed();
    if (written.isEmpty()) return std::nullopt;
    const QLocale locale = QLocale::system();
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime both = locale.toDateTime(written, format);
        if (both.isValid()) return both;
        const QDate date = locale.toDate(written, format);
        if (date.isValid()) return date.startOfDay();
        const QTime time = locale.toTime(written, format);
        if (time.isValid()) return QDateTime(QDate(1899, 12, 30), time);
    }
    const QDateTime iso = QDateTime::fromString(written, Qt::ISODate);
    if (iso.isValid()) return iso;
    return std::nullopt;
}

}  // namespace

ListSortKey MakeListSortKey(std::string_view text) {
    ListSortKey key;
    key.text = std::string(text);
    key.hexadecimal = ReadHexadecimal(key.text);
    key.real = ReadReal(key.text);
    return key;
}

const std::optional<QDateTime>& ListSortKey::DateTime() const {
    // Every form of a date or a time has a digit: words are not handed to the slow parser.
    if (!dateRead_ && text.find_first_of("0123456789") != std::string::npos) dateTime_ = ReadDateTime(text);
    dateRead_ = true;
    return dateTime_;
}

int CompareListSortKeys(const ListSortKey& first, const ListSortKey& second) {
    if (first.hexadecimal && second.hexadecimal) return Compare(*first.hexadecimal, *second.hexadecimal);
    if (first.real && second.real) return Compare(*first.real, *second.real);
    if (first.DateTime() && second.DateTime()) return Compare(*first.DateTime(), *second.DateTime());
    return Compare(std::strcmp(first.text.c_str(), second.text.c_str()), 0);
}

int CompareListTexts(std::string_view first, std::string_view second) {
    return CompareListSortKeys(MakeListSortKey(first), MakeListSortKey(second));
}

std::vector<int> SortPositions(int count, const std::function<int(int, int)>& compare) {
    // A bottom-up merge sort: each pass walks fixed bounds, so no comparison result can make it
    // step outside the runs or loop for ever, as an algorithm that needs a strict weak order can.
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<int> merged(order.size());
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t start = 0; start < order.size(); start += 2 * width) {
            const size_t middle = std::min(start + width, order.size());
            const size_t end = std::min(start + 2 * width, order.size());
            size_t left = start, right = middle, out = start;
            while (left < middle && right < end)
                merged[out++] = compare(order[right], order[left]) < 0 ? order[right++] : order[left++];
            while (left < middle) merged[out++] = order[left++];
            while (right < end) merged[out++] = order[right++];
        }
        order.swap(merged);
    }
    return order;
}

}  // namespace shell
