// Stamp times and the newest-stamp rule that gives the order its status.
#include "dispatch/custody_stamps.h"

#include <gtest/gtest.h>

#include "engine/date.h"
#include "testing/data_folder_test.h"

namespace vantrel::dispatch {
namespace {

// The cases cover both edges of the 12-hour clock: 12 AM is minute 0 and 12 PM is minute 720. A
// lower-case pm is accepted. A one-digit hour, hour 00 or 13, minute 60 or a letter other than A
// or P all give nullopt.
TEST(StampTime, ReadsTwelveHourTimes) {
  struct Case {
    const char* text;
    std::optional<int> minutes;
  } cases[] = {
      {"12:00 AM", 0},
      {"12:59 AM", 59},
      {"01:05 AM", 65},
      {"11:59 AM", 719},
      {"12:00 PM", 720},
      {"01:00 PM", 780},
      {"11:59 PM", 1439},
      {"05:30 pm", 1050},
      {"", std::nullopt},
      {"13:00 PM", std::nullopt},
      {"00:10 AM", std::nullopt},
      {"9:10 AM", std::nullopt},
      {"09:60 AM", std::nullopt},
      {"09:10 XM", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(stampMinutes(c.text), c.minutes) << "'" << c.text << "'";
}

// Every stamp belongs to order N1. custody opens COC filtered to that order, which is the view
// newestStampStatus expects to walk.
class NewestStampTest : public testing::DataFolderTest {
 protected:
  void stamp(const char* date, const char* time, const char* code) {
    addRow("COC", {{"ORDER_NUM", "N1"}, {"STAMP_DATE", date}, {"STAMP_TIME", time}, {"STAT_CODE", code}});
  }
  std::unique_ptr<engine::Cursor> custody() {
    auto coc = m_db->open("COC");
    coc->setIndex("ORDER_NUM");
    coc->setFilter("ORDER_NUM = 'N1'");
    return coc;
  }
};

// The cases show that the date decides before the time, that a PM time beats an AM one regardless
// of text order, that a blank code is skipped even when it is newest, and that equal stamps go to
// the record written last.
TEST_F(NewestStampTest, LatestDateThenTimeThenTheOneWrittenLast) {
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> stamps;  // date, time, code
    std::optional<std::string> newest;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"only blank codes", {{"12/14/2026", "09:00 AM", ""}}, std::nullopt},
      {"later date wins over later time",
       {{"12/14/2026", "08:00 AM", "PU"}, {"12/13/2026", "11:00 PM", "OE"}},
       "PU"},
      {"PM after AM on the same day, whatever the text order",
       {{"12/14/2026", "01:00 PM", "DL"}, {"12/14/2026", "11:00 AM", "PU"}},
       "DL"},
      {"noon after midnight", {{"12/14/2026", "12:00 PM", "DL"}, {"12/14/2026", "12:30 AM", "PU"}}, "DL"},
      {"a blank newest stamp is passed over",
       {{"12/14/2026", "09:00 AM", "PU"}, {"12/14/2026", "10:00 AM", ""}},
       "PU"},
      {"equal date and time: written last",
       {{"12/14/2026", "09:00 AM", "PU"}, {"12/14/2026", "09:00 AM", "OD"}},
       "OD"},
      {"unreadable time counts as the day's earliest",
       {{"12/14/2026", "xx", "AA"}, {"12/14/2026", "12:00 AM", "BB"}},
       "BB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // COC is emptied before each case, so the stamps of earlier cases do not take part in the
    // ranking.
    m_db->open("COC", {true, false})->zap();
    // Stamps are written in the listed order, so in the tie case OD gets the higher record number.
    for (const auto& s : c.stamps) stamp(s[0], s[1], s[2]);
    auto coc = custody();
    EXPECT_EQ(newestStampStatus(*coc), c.newest);
  }
}

// The first call runs with no stamps at all. It must return false, leave the order in browse and
// keep OE. The second call runs with a newer stamp whose code is blank, which must be passed over
// in favour of PU.
TEST_F(NewestStampTest, TheOrderTakesTheNewestStatusAndKeepsItsOwnWithoutOne) {
  addRow("HAWB", {{"ORDER_NUM", "N1"}, {"STATUS", "OE"}});
  auto order = m_db->open("HAWB");
  order->setIndex("ORDER_NUM");
  order->first();

  EXPECT_FALSE(takeNewestStampStatus(*custody(), *order));
  EXPECT_EQ(order->state(), engine::CursorState::kBrowse);
  EXPECT_EQ(order->asString("STATUS"), "OE");

  stamp("12/14/2026", "09:00 AM", "PU");
  stamp("12/14/2026", "10:00 AM", "");
  EXPECT_TRUE(takeNewestStampStatus(*custody(), *order));
  // takeNewestStampStatus only sets the field in edit. The post here is what makes storedOrder see
  // PU.
  order->post();
  EXPECT_EQ(storedOrder("N1")->asString("STATUS"), "PU");
}

}  // namespace
}  // namespace vantrel::dispatch
