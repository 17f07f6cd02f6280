// The gates of the menu entries: who is let in, and what a greyed entry
// tells the user who is not.
#include "app/menu_gate.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

TEST(MenuGate, AdmitsByLevelAndSaysWhyNot) {
  struct Case {
    MenuGate gate;
    int level;
    const char* reason;  // empty: admitted
  };
  const Case cases[] = {
      {MenuGate::any(), 0, ""},
      {MenuGate::atLeast(3), 3, ""},
      {MenuGate::atLeast(3), 5, ""},
      {MenuGate::atLeast(3), 2, "Needs user level 3 or higher; you are level 2"},
      {MenuGate::atLeast(1), 0, "Needs user level 1 or higher; you are level 0"},
      {MenuGate::exactly(5), 5, ""},
      {MenuGate::exactly(5), 3, "Needs user level 5; you are level 3"},
      {MenuGate::exactly(5).withPassword(), 5, ""},  // the password is asked, not a reason to grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " -> " + c.reason);
    EXPECT_EQ(c.gate.admits(c.level), std::string(c.reason).empty());
    EXPECT_EQ(c.gate.reason(c.level), c.reason);
  }
}

}  // namespace
}  // namespace vantrel::app
