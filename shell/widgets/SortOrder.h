#pragma once
// How the sort list orders the texts of a column, and a sort that stays safe with it.
//
// The comparison takes the first rule that both texts satisfy: both unsigned hexadecimal numbers
// (so 9, 10 and 100 keep their decimal order), both real numbers (one trailing "%" allowed), both
// dates and times, else the bytes of the texts. Mixing kinds in a column therefore gives no total
// order: "9" < "10" as numbers, "10" < "1a" as hexadecimal, "1a" < "9" as bytes.
#include <QDateTime>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A text with the readings the comparison asks of it, made once per text for a sort. The date
// is read only when a comparison gets that far, since it is by far the slowest reading.
struct ListSortKey {
    std::string text;
    std::optional<unsigned long> hexadecimal;
    std::optional<double> real;

    const std::optional<QDateTime>& DateTime() const;

private:
    mutable bool dateRead_ = false;
    mutable std::optional<QDateTime> dateTime_;
};

ListSortKey MakeListSortKey(std::string_view text);

// Negative, 0 or positive as first sorts before, with or after second.
int CompareListSortKeys(const ListSortKey& first, const ListSortKey& second);
int CompareListTexts(std::string_view first, std::string_view second);

// Orders the positions 0 .. count - 1 by the comparison (negative: the first comes first). The
// comparison may be anything, even no order at all: the sort only ever compares positions it
// holds and always ends, leaving some order. Stable where the comparison is an order.
std::vector<int> SortPositions(int count, const std::function<int(int, int)>& compare);

}  // namespace shell
