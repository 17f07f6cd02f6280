// The option string: COMPANY.ID, 40 characters read position by position
// (1-based). Positions 1..31 hold the settings the Setup window writes;
// 32..40 stay blank. "Y" means yes; any other character, blank included,
// means no, unless a position has choices of its own.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::db {

enum Option {
  kOptQuotation = 1,
  kOptAutoEditWaybill = 2,
  kOptWaybillFormKind = 3,
  kOptShipToDatabase = 4,
  kOptInvoiceCounter = 5,
  kOptInvoiceFormat = 6,
  kOptHawbCounter = 7,
  kOptDivisions = 8,
  kOptCommissionBasis = 9,
  kOptInvoiceCopies = 10,
  kOptAccountingType = 11,
  kOptEmailNotification = 12,
  kOptHistoryVersion = 13,
  kOptLockInvoiced = 14,
  kOptHideProfit = 15,
  kOptLetterhead = 16,
  kOptRatingUnit = 17,
  kOptCustomerSearch = 18,
  kOptDispatch = 19,
  kOptBatchMode = 20,
  kOptPallets = 21,
  kOptDingOnWebOrder = 22,
  kOptMoreCarriers = 23,
  kOptUpperCaseCities = 24,
  kOptChainOfCustody = 25,
  kOptFixedPricePerPiece = 26,
  kOptLoginScreen = 27,
  kOptHouseBillRange = 28,
  kOptShortDispatchForm = 29,
  kOptDriversNotAgents = 30,
  kOptAccountingByName = 31,
};

inline constexpr int kOptionCount = 31;
inline constexpr int kOptionStringLength = 40;

class OptionString {
 public:
  OptionString() : m_text(kOptionStringLength, ' ') {}
  // Blank-filled (or cut) to 40 characters.
  explicit OptionString(std::string_view text);

  char at(int position) const { return m_text[static_cast<size_t>(position - 1)]; }
  bool yes(int position) const { return at(position) == 'Y'; }
  void set(int position, char value) { m_text[static_cast<size_t>(position - 1)] = value; }
  // The first character of a control's text, or a blank when it is empty.
  void setFromText(int position, std::string_view controlText);
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

// What the Setup window's option controls show when the option string is
// still empty: a control text per position 1..31 (index 0 unused).
std::string defaultOptionControlText(int position);

}  // namespace vantrel::db
