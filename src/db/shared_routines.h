// Small routines every part of the program uses: blanks, replace-all in a
// text, leap years, the first and last day of a date's month, and the
// confirmation box with a chosen preselected button.
#pragma once

#include <string>
#include <string_view>

#include "engine/date.h"
#include "ui/prompt.h"

namespace vantrel::db {

std::string blanks(int count);

// Replaces every occurrence of `from` in `text` by `to`. Occurrences are
// replaced once, left to right, so a replacement that contains `from`
// ("A" -> "AA") ends instead of growing for ever.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

using engine::isLeapYear;

engine::Date firstDayOfMonth(engine::Date d);
// The first day of the month that holds the 20th plus 30 days, minus one day.
engine::Date lastDayOfMonth(engine::Date d);

// The confirmation box: Yes/No (or the given buttons) with `preselected`
// as the default; returns the button pressed.
ui::Button confirm(ui::Prompt& prompt, std::string_view text, ui::Button preselected,
                   std::vector<ui::Button> buttons = {ui::Button::kYes, ui::Button::kNo});

}  // namespace vantrel::db
