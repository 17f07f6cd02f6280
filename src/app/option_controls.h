// The 31 option controls of the Setup window without the widgets: their
// labels and choices, what each control shows for a stored option string,
// and the option string the controls' texts write. A control writes the
// first character of its text, so a choice that stands for a blank
// position starts with blanks ("  Long Blank Page").
#pragma once

#include <array>
#include <string>
#include <vector>

#include "db/option_string.h"

namespace vantrel::app {

struct OptionControl {
  int position;  // 1..31
  const char* label;
  std::vector<std::string> choices;
};

// In position order, one per position 1..31.
const std::vector<OptionControl>& optionControls();

// What the control of `position` shows: the defaults while the stored
// option string is still blank, else the choice that writes the stored
// character (the character itself when no choice does, nothing for a blank
// no choice stands for).
std::string optionControlText(const db::OptionString& stored, int position);

// The option string the controls' texts write: positions 1..31 from the
// texts (index 0 is position 1), 32..40 blank.
db::OptionString optionStringFromTexts(const std::array<std::string, db::kOptionCount>& texts);

}  // namespace vantrel::app
