/*
 * Checks the shared routines against fixed cases: blank padding, a replacement that could loop,
 * month bounds in leap and common Februaries and at year end, century leap-year rules, and that
 * confirm keeps the chosen default button.
 */
#include "db/shared_routines.h"

#include <gtest/gtest.h>

#include "ui/scripted_prompt.h"

namespace vantrel::db {
namespace {

using engine::Date;

TEST(SharedRoutines, TextsAndDates) {
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(blanks(-1), "");
  EXPECT_EQ(replaceAll("a-b-c", "-", "--"), "a--b--c");  // the new text holds the old: no endless loop
  EXPECT_EQ(replaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(replaceAll("x", "", "y"), "x");
  struct Case {
    Date day, first, last;
  };
  // The December case crosses the year: 2026-12-20 plus 30 days is 2027-01-19, so the last day
  // comes out as 2026-12-31.
  const Case cases[] = {
      {Date::fromYmd(2024, 2, 10), Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2023, 2, 28), Date::fromYmd(2023, 2, 1), Date::fromYmd(2023, 2, 28)},
      {Date::fromYmd(2026, 12, 31), Date::fromYmd(2026, 12, 1), Date::fromYmd(2026, 12, 31)},
      {Date::fromYmd(2026, 1, 31), Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 1, 31)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstDayOfMonth(c.day), c.first) << c.day.toMdy();
    EXPECT_EQ(lastDayOfMonth(c.day), c.last) << c.day.toMdy();
  }
  EXPECT_TRUE(isLeapYear(2000));
  // 1900 divides by 100 but not by 400, so it is not a leap year, while 2000 divides by 400.
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2024));
}

TEST(SharedRoutines, ConfirmationKeepsTheChosenDefaultButton) {
  ui::ScriptedPrompt prompt;
  prompt.answer(ui::Button::kNo);
  EXPECT_EQ(confirm(prompt, "Delete it?", ui::Button::kNo), ui::Button::kNo);
  EXPECT_EQ(prompt.last().defaultButton, ui::Button::kNo);
  EXPECT_TRUE(prompt.faults().empty());
}

}  // namespace
}  // namespace vantrel::db
