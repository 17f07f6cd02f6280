/*
 * Holds the table of the 31 option controls and converts between a stored option string and the
 * controls' texts. The table is built once, on the first call, and both functions share it; an
 * entry's index is its position minus one. optionControlText reads one position and picks the
 * choice whose first character matches it, using the defaults while the string is blank.
 * optionStringFromTexts writes each text back through OptionString::setFromText.
 */
#include "app/option_controls.h"

#include <algorithm>

namespace vantrel::app {
namespace {

std::vector<std::string> yesNo() { return {"Y", "N"}; }

// An empty string counts as blank too, since find_first_not_of then returns npos.
bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// An empty text counts as a blank, so the "" choice matches a blank position.
char firstChar(const std::string& text) { return text.empty() ? ' ' : text.front(); }

}  // namespace

const std::vector<OptionControl>& optionControls() {
  static const std::vector<OptionControl> controls = {
      {1, "Include Order Quotation [Y/N]", yesNo()},
      {2, "Autoedit Waybill Input (Y/N)", yesNo()},
      {3, "Type of Waybill Input Card", {"  Full Form", "Trucking", "Broker"}},
      {4, "Ship-To database (Y/N)", yesNo()},
      {5, "Invoice Counter [Y/N]", yesNo()},
      {6,
       "Invoice Format",
       {"  Long Blank Page", "Both Single and Multiple", "H - Batch Single Invoices", "Multi-Invoice"}},
      {7, "Hawb Counter [Y/N]", yesNo()},
      {8, "Include  Divisions [Y/N]", yesNo()},
      {9, "Commission Based On", {"  Air Tariff + Commission", "Air + Profit", "P - Billed + Profit"}},
      {10, "Copies of Invoice to Print", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {11,
       "Accounting Invoice Type",
       {"", "Type of Charge", "Customers", "QuickBooks", "Built-in Receivables"}},
      {12, "Send Email Notification", {"", "SMTP Server", "Yes - Desktop Mail Program"}},
      {13, "History Version [Y/N]", yesNo()},
      {14, "Lock Invoiced Waybill [Y/N]", yesNo()},
      {15, "Hide Profit Reports [Y/N]", yesNo()},
      {16, "Invoices on Letterhead [Y/N]", yesNo()},
      {17, "Rating by 100 wt or by lb", {"100 wt", "Lb"}},
      {18, "Customer Name Search", {"  Customer Number", "Name", "Phone"}},
      {19, "Include Dispatch [Y/N]", yesNo()},
      {20, "Include Batch Mode [Y/N]", yesNo()},
      {21, "Include Pallets [Y/N]", yesNo()},
      {22, "Ding when online order arrives [Y/N]", yesNo()},
      {23, "More Carriers [Y/N]", yesNo()},
      {24, "UPPER CASE Cities [Y/N]", yesNo()},
      {25, "Chain of Custody Table [Y/N]", yesNo()},
      {26, "Fixed price per piece [Y/N]", yesNo()},
      {27, "Use Login Screen [Y/N]", yesNo()},
      {28, "House Bill Print Range (Y/N)", yesNo()},
      {29, "Use Short Dispatch Detail Form [Y/N]", yesNo()},
      {30, "Drivers vs. Agents [Y/N]", yesNo()},
      {31, "Accounting link by name", yesNo()},
  };
  return controls;
}

std::string optionControlText(const db::OptionString& stored, int position) {
  // Expects position 1..31, because the table is indexed at position - 1.
  const OptionControl& control = optionControls()[static_cast<size_t>(position - 1)];
  // A blank stored string means nothing has been saved yet, so the first character of the default
  // text is used instead of the stored one.
  const char wanted =
      isBlank(stored.text()) ? firstChar(db::defaultOptionControlText(position)) : stored.at(position);
  // The first choice whose first character equals wanted wins. For example, a stored 'L' at
  // position 17 matches "Lb", and ' ' at position 6 matches "  Long Blank Page".
  auto match = std::find_if(control.choices.begin(), control.choices.end(),
                            [wanted](const std::string& choice) { return firstChar(choice) == wanted; });
  if (match != control.choices.end()) return *match;
  // No choice matched, so a blank shows as an empty text and any other character shows as itself;
  // for example, 'X' shows as "X".
  return wanted == ' ' ? std::string() : std::string(1, wanted);
}

db::OptionString optionStringFromTexts(const std::array<std::string, db::kOptionCount>& texts) {
  db::OptionString options;
  // texts[0] goes to position 1. Positions past the array are not set here, so they keep what a
  // default-constructed OptionString holds.
  for (int position = 1; position <= db::kOptionCount; ++position)
    options.setFromText(position, texts[static_cast<size_t>(position - 1)]);
  return options;
}

}  // namespace vantrel::app
