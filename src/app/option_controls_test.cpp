// The option controls' texts against the option string they write and read.
#include "app/option_controls.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

// Each case fills every control with "N" except one position, which gets the case's text. It then
// checks the character written there and that positions 32..40 stay blank.
TEST(OptionControls, ControlTextsWriteTheirFirstCharacterOrABlank) {
  struct Case {
    int position;
    std::string text;
    char written;
  };
  const std::vector<Case> cases = {
      {db::kOptRatingUnit, "100 wt", '1'},
      {db::kOptRatingUnit, "Lb", 'L'},
      {db::kOptInvoiceFormat, "  Long Blank Page", ' '},
      {db::kOptInvoiceFormat, "H - Batch Single Invoices", 'H'},
      {db::kOptAccountingType, "", ' '},
      {db::kOptEmailNotification, "SMTP Server", 'S'},
      {db::kOptAccountingByName, "Y", 'Y'},
  };
  for (const Case& c : cases) {
    std::array<std::string, db::kOptionCount> texts;
    texts.fill("N");
    texts[static_cast<size_t>(c.position - 1)] = c.text;
    const db::OptionString written = optionStringFromTexts(texts);
    SCOPED_TRACE("position " + std::to_string(c.position) + " text \"" + c.text + "\"");
    // The written string is 40 characters long, although only 31 positions have controls.
    ASSERT_EQ(written.text().size(), 40u);
    EXPECT_EQ(written.at(c.position), c.written);
    // substr(31) covers positions 32..40, since position p sits at index p - 1.
    EXPECT_EQ(written.text().substr(31), std::string(9, ' '));
  }
}

// Writing each choice and reading it back must return the same text. For that to hold, the choices
// of one control must start with distinct characters, because the first match wins.
TEST(OptionControls, EveryChoiceReadsBackAsItselfAndUnknownCharactersShowAsThemselves) {
  ASSERT_EQ(optionControls().size(), static_cast<size_t>(db::kOptionCount));
  for (const OptionControl& control : optionControls()) {
    for (const std::string& choice : control.choices) {
      // Starting from an all-'N' string keeps it non-blank, so the stored characters are read
      // rather than the defaults.
      db::OptionString stored(std::string(db::kOptionCount, 'N'));
      stored.setFromText(control.position, choice);
      SCOPED_TRACE(std::string(control.label) + ": \"" + choice + "\"");
      EXPECT_EQ(optionControlText(stored, control.position), choice);
    }
  }
  // 'X' matches no Quotation choice and shows as itself. A blank at Invoice Copies matches no
  // choice either, because every one starts with a digit, so it shows as empty.
  db::OptionString odd(std::string(db::kOptionCount, 'N'));
  odd.set(db::kOptQuotation, 'X');
  odd.set(db::kOptInvoiceCopies, ' ');
  EXPECT_EQ(optionControlText(odd, db::kOptQuotation), "X");
  EXPECT_EQ(optionControlText(odd, db::kOptInvoiceCopies), "");
}

TEST(OptionControls, BlankStringShowsTheDefaultsAndTheFirstOkWritesThem) {
  // A default-constructed OptionString is blank, so every control shows its default.
  const db::OptionString blank;
  EXPECT_EQ(optionControlText(blank, db::kOptRatingUnit), "100 wt");
  // Divisions has only Y/N choices, so its default character matches none of them and shows as
  // itself, here "6".
  EXPECT_EQ(optionControlText(blank, db::kOptDivisions), "6");
  EXPECT_EQ(optionControlText(blank, db::kOptCommissionBasis), "Air + Profit");
  // The blank default of Invoice Format matches the choice that starts with blanks.
  EXPECT_EQ(optionControlText(blank, db::kOptInvoiceFormat), "  Long Blank Page");
  EXPECT_EQ(optionControlText(blank, db::kOptEmailNotification), "Yes - Desktop Mail Program");

  std::array<std::string, db::kOptionCount> texts;
  for (int position = 1; position <= db::kOptionCount; ++position)
    texts[static_cast<size_t>(position - 1)] = optionControlText(blank, position);
  // Writing all the default texts back gives the string a first OK writes from a blank one, padded
  // with blanks to 40.
  EXPECT_EQ(optionStringFromTexts(texts).text(), "YN  Y Y6A  YYNNN1 YYYYYYYYNYYNN         ");
}

}  // namespace
}  // namespace vantrel::app
