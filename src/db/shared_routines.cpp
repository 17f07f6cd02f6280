/*
 * Small text and date helpers, plus a pass-through to the prompt's confirm. Empty dates come back
 * unchanged.
 */
#include "db/shared_routines.h"

namespace vantrel::db {

std::string blanks(int count) { return std::string(static_cast<size_t>(count > 0 ? count : 0), ' '); }

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Skipping past the inserted text is what stops the loop: "aaa" with "a" replaced by "aa"
    // gives "aaaaaa".
    at += to.size();
  }
  return text;
}

engine::Date firstDayOfMonth(engine::Date d) {
  if (d.isEmpty()) return d;
  return engine::Date::fromYmd(d.year(), d.month(), 1);
}

engine::Date lastDayOfMonth(engine::Date d) {
  if (d.isEmpty()) return d;
  // The 20th plus 30 days always falls in the next month. For example, 2024-02-20 gives
  // 2024-03-21, whose first day minus one is 2024-02-29.
  engine::Date later = engine::Date::fromYmd(d.year(), d.month(), 20).addDays(30);
  return firstDayOfMonth(later).addDays(-1);
}

ui::Button confirm(ui::Prompt& prompt, std::string_view text, ui::Button preselected,
                   std::vector<ui::Button> buttons) {
  return prompt.confirm(text, std::move(buttons), preselected);
}

}  // namespace vantrel::db
