// Who may open a menu entry: a minimum user level (refused with a message
// or silently ignored), an exact level, and the company password. An entry
// that would do nothing for the user is shown greyed, and says why.
#pragma once

#include <string>

namespace vantrel::app {

struct MenuGate {
  enum class Level { kAny, kAtLeast, kExactly };
  Level level = Level::kAny;
  int value = 0;
  bool silentRefusal = false;  // below the level the entry does nothing
  bool password = false;       // the company password check runs first
  const char* refusal = "You are not authorized to access this feature";

  static MenuGate any() { return {}; }
  static MenuGate atLeast(int n) { return {Level::kAtLeast, n}; }
  static MenuGate exactly(int n) { return {Level::kExactly, n}; }
  MenuGate& silent() {
    silentRefusal = true;
    return *this;
  }
  MenuGate& withPassword() {
    password = true;
    return *this;
  }
  MenuGate& refusedWith(const char* text) {
    refusal = text;
    return *this;
  }

  bool admits(int userLevel) const {
    switch (level) {
      case Level::kAny:
        return true;
      case Level::kAtLeast:
        return userLevel >= value;
      case Level::kExactly:
        return userLevel == value;
    }
    return false;
  }

  // Why the user cannot use the entry, for its tooltip; empty when admitted.
  std::string reason(int userLevel) const {
    if (admits(userLevel)) return {};
    const std::string yours = "; you are level " + std::to_string(userLevel);
    if (level == Level::kExactly) return "Needs user level " + std::to_string(value) + yours;
    return "Needs user level " + std::to_string(value) + " or higher" + yours;
  }
};

}  // namespace vantrel::app
