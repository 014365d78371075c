#pragma once
// A calendar date without a time of day, as the merger list and the date range use it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace soranix {

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Date&) const = default;
};

bool IsValidDate(int year, int month, int day);

// Reads year, month and day separated by "/" (or "-"), month and day of one or two digits,
// a year of four digits, blanks around the text allowed. Nothing when it is not a real date.
std::optional<Date> ParseDate(std::string_view text);

// "YYYY/MM/DD"
std::string FormatDate(const Date& date);

Date Today();

}  // namespace soranix
