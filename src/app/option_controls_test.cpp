// The option controls' texts against the option string they write and read.
#include "app/option_controls.h"

#include <gtest/gtest.h>

namespace vantrel::app {
namespace {

TEST(OptionControls, ControlTextsWriteTheirFirstCharacterOrABlank) {
  struct Case {
    int position;
    std::string text;
    char written;
  };
  const std::vector<Case> cases = {
      {kOptRatingUnit, "100 wt", '1'},
      {kOptRatingUnit, "Lb", 'L'},
      {kOptInvoiceFormat, "  Long Blank Page", ' '},
      {kOptInvoiceFormat, "H - Batch Single Invoices", 'H'},
      {kOptAccountingType, "", ' '},
      {kOptEmailNotification, "SMTP Server", 'S'},
      {kOptAccountingByName, "Y", 'Y'},
  };
  for (const Case& c : cases) {
    std::array<std::string, kOptionCount> texts;
    texts.fill("N");
    texts[static_cast<size_t>(c.position - 1)] = c.text;
    const OptionString written = optionStringFromTexts(texts);
    SCOPED_TRACE("position " + std::to_string(c.position) + " text \"" + c.text + "\"");
    ASSERT_EQ(written.text().size(), 40u);
    EXPECT_EQ(written.at(c.position), c.written);
    EXPECT_EQ(written.text().substr(31), std::string(9, ' '));
  }
}

TEST(OptionControls, EveryChoiceReadsBackAsItselfAndUnknownCharactersShowAsThemselves) {
  ASSERT_EQ(optionControls().size(), static_cast<size_t>(kOptionCount));
  for (const OptionControl& control : optionControls()) {
    for (const std::string& choice : control.choices) {
      OptionString stored(std::string(kOptionCount, 'N'));
      stored.setFromText(control.position, choice);
      SCOPED_TRACE(std::string(control.label) + ": \"" + choice + "\"");
      EXPECT_EQ(optionControlText(stored, control.position), choice);
    }
  }
  OptionString odd(std::string(kOptionCount, 'N'));
  odd.set(kOptQuotation, 'X');
  odd.set(kOptInvoiceCopies, ' ');
  EXPECT_EQ(optionControlText(odd, kOptQuotation), "X");
  EXPECT_EQ(optionControlText(odd, kOptInvoiceCopies), "");
}

TEST(OptionControls, BlankStringShowsTheDefaultsAndTheFirstOkWritesThem) {
  const OptionString blank;
  EXPECT_EQ(optionControlText(blank, kOptRatingUnit), "100 wt");
  EXPECT_EQ(optionControlText(blank, kOptDivisions), "6");
  EXPECT_EQ(optionControlText(blank, kOptCommissionBasis), "Air + Profit");
  EXPECT_EQ(optionControlText(blank, kOptInvoiceFormat), "  Long Blank Page");
  EXPECT_EQ(optionControlText(blank, kOptEmailNotification), "Yes - Desktop Mail Program");

  std::array<std::string, kOptionCount> texts;
  for (int position = 1; position <= kOptionCount; ++position)
    texts[static_cast<size_t>(position - 1)] = optionControlText(blank, position);
  EXPECT_EQ(optionStringFromTexts(texts).text(), "YN  Y Y6A  YYNNN1 YYYYYYYYNYYNN         ");
}

}  // namespace
}  // namespace vantrel::app
