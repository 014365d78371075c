/*
 * Checks, reads and formats calendar dates and gives the current one. ParseDate reads the three
 * numbers with ReadNumber, which moves a shared position forward, and leaves it to IsValidDate
 * whether such a day exists.
 */
#include "text/date.h"

#include <cstdio>
#include <ctime>

#include "text/platform.h"
#include "text/sjis.h"

namespace soranix {

bool IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 and 2024 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// Reads between min and max digits at pos; -1 when there are none or too many.
int ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits) {
  std::size_t digits = 0;
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Gives up before the surplus digit is added, so with limits of four digits at most the value
    // cannot overflow.
    if (++digits > maxDigits) return -1;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return digits >= minDigits ? value : -1;
}

}  // namespace

std::optional<Date> ParseDate(std::string_view text) {
  text = sjis::Trim(text);
  std::size_t pos = 0;
  const int year = ReadNumber(text, pos, 4, 4);
  if (year < 0 || pos >= text.size()) return std::nullopt;
  const char separator = text[pos];
  if (separator != '/' && separator != '-') return std::nullopt;
  ++pos;
  const int month = ReadNumber(text, pos, 1, 2);
  // The second separator must equal the first: "2024/1-5" is no date.
  if (month < 0 || pos >= text.size() || text[pos] != separator) return std::nullopt;
  ++pos;
  const int day = ReadNumber(text, pos, 1, 2);
  // The day must end the trimmed text, so a date followed by a time is refused.
  if (day < 0 || pos != text.size() || !IsValidDate(year, month, day)) return std::nullopt;
  return Date{year, month, day};
}

std::string FormatDate(const Date& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", date.year, date.month, date.day);
  return buffer;
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::LocalTime(now);
  // std::tm counts years from 1900 and months from 0.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace soranix
