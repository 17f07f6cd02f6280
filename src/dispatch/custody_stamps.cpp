/*
 * Reads an order's chain-of-custody stamps and finds the status the newest one gives. stampMinutes
 * turns a fixed-width 12-hour time into minutes after midnight. newestStampStatus walks the whole
 * custody cursor and ranks each stamp that has a code by date, then minutes, then record number.
 * takeNewestStampStatus copies the winning code into the order cursor and leaves the order in edit
 * for the caller to post.
 */
#include "dispatch/custody_stamps.h"

#include <cctype>
#include <tuple>

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::dispatch {

std::optional<int> stampMinutes(std::string_view time) {
  // Trimming comes first, so the blank padding of the field does not fail the exact width check of
  // 8.
  time = engine::trimmedView(time);
  // "hh:nn AM"
  if (time.size() != 8 || time[2] != ':' || time[5] != ' ') return std::nullopt;
  for (size_t i : {0u, 1u, 3u, 4u})
    if (!std::isdigit(static_cast<unsigned char>(time[i]))) return std::nullopt;
  const int hour = (time[0] - '0') * 10 + (time[1] - '0');
  const int minute = (time[3] - '0') * 10 + (time[4] - '0');
  const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(time[6])));
  if (hour < 1 || hour > 12 || minute > 59 || (half != 'A' && half != 'P') ||
      std::toupper(static_cast<unsigned char>(time[7])) != 'M')
    return std::nullopt;
  // Because hour % 12 turns 12 into 0, 12:30 AM gives 30, 12:30 PM gives (0 + 12) * 60 + 30 = 750
  // and 01:05 AM gives 65.
  return (hour % 12 + (half == 'P' ? 12 : 0)) * 60 + minute;
}

std::optional<std::string> newestStampStatus(engine::Cursor& custody) {
  std::optional<std::string> status;
  // The starting key lies below any stamp whose day number is zero or more. Its minutes of -2 also
  // sit below the -1 that an unreadable time gets, so such a stamp can still win.
  std::tuple<int64_t, int, uint32_t> newest{-1, -2, 0};
  for (custody.first(); !custody.eof(); custody.next()) {
    std::string code(engine::trimmedView(custody.asString("STAT_CODE")));
    if (code.empty()) continue;
    // Tuples compare element by element, so the record number only breaks a tie of equal date and
    // minutes, and the higher number wins.
    const std::tuple<int64_t, int, uint32_t> when{custody.asDate("STAMP_DATE").julianDay(),
                                                  stampMinutes(custody.asString("STAMP_TIME")).value_or(-1),
                                                  custody.recordNumber()};
    if (when > newest) {
      newest = when;
      status = std::move(code);
    }
  }
  return status;
}

bool takeNewestStampStatus(engine::Cursor& custody, engine::Cursor& order) {
  if (!order.hasRecord()) return false;
  const std::optional<std::string> status = newestStampStatus(custody);
  // A status equal to the trimmed stored one is not rewritten, so the order is not put in edit for
  // nothing.
  if (!status || *status == engine::trimmedView(order.asString("STATUS"))) return false;
  // Only a browsing order is put in edit. An order already in edit or insert keeps its state, and
  // the new value is posted with it.
  if (order.state() == engine::CursorState::kBrowse) order.edit();
  order.setString("STATUS", *status);
  return true;
}

}  // namespace vantrel::dispatch
