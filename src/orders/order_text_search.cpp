/*
 * Builds the order text search as one parameterized SELECT over HAWB. Every listed column is
 * returned, each column from the third on is compared by UPPER(field) LIKE :pattern, joined with
 * OR, and a non-empty satellite office adds a SAT filter. The search text is upper-cased and
 * wrapped in '%' with its own wildcards escaped, so the statement text never holds user input.
 */
#include "orders/order_text_search.h"

#include "engine/codepage.h"

namespace vantrel::orders {
namespace {

// LIKE takes '%' and '_' as wildcards; the user's text is matched as
// written, so those characters are escaped with '\' (and '\' itself), the
// engine's LIKE escape.
std::string likePattern(const std::string& upperText) {
  // Example: "100%" becomes "%100\%%" and "A_B" becomes "%A\_B%", so '%' and '_' match only
  // themselves, anywhere in the field.
  std::string p = "%";
  for (char c : upperText) {
    if (c == '%' || c == '_' || c == '\\') p += '\\';
    p += c;
  }
  return p + "%";
}

}  // namespace

const std::vector<TextSearchColumn>& textSearchColumns() {
  static const std::vector<TextSearchColumn> columns = {
      {"ORDER_NUM", "ORDER#"},
      {"ORDER_DATE", "ORDER DATE"},
      {"CUST_NUM", "CUSTOMER#"},
      {"AIR_AWBNUM", "MAWB#"},
      {"PO_NUM", "PO#"},
      {"ORIGIN", "ORIGIN"},
      {"DEST", "DEST"},
      {"PIK_NAME", "PIK COMPANY"},
      {"PIK_STREET", "PIK STREET"},
      {"PIK_OTHER", "PIK OTHER"},
      {"PIK_CITY", "PIK CITY"},
      {"PIK_ZIP", "PIK ZIP"},
      {"PIK_CONTAC", "PIK CONTACT"},
      {"PIK_TELE", "PIK PHONE"},
      {"PIK_SHOW", "PIK REF#"},
      {"PIK_BOOTH", "PIK MISCL."},
      {"DEL_NAME", "DEL COMPANY"},
      {"DEL_OTHER", "DEL OTHER"},
      {"DEL_STREET", "DEL STREET"},
      {"DEL_CITY", "DEL CITY"},
      {"DEL_ZIP", "DEL ZIP"},
      {"DEL_CONTAC", "DEL CONTACT"},
      {"DEL_TELE", "DEL PHONE"},
      {"DEL_SHOW", "DEL REF"},
      {"DEL_BOOTH", "DEL MISCL."},
      {"PUA_PRO", "PUA PRO"},
      {"DA_PRO", "DA PRO"},
  };
  return columns;
}

TextSearchQuery buildOrderTextSearch(const std::string& text, const std::string& satelliteOffice) {
  TextSearchQuery q;
  const auto& columns = textSearchColumns();
  q.sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) q.sql += std::string(i ? ", " : "") + columns[i].field;
  q.sql += " FROM HAWB WHERE (";
  // Starts at index 2 because ORDER_NUM and ORDER_DATE are returned but not searched; a text that
  // matches only an order number finds nothing.
  for (size_t i = 2; i < columns.size(); ++i)
    q.sql += std::string(i > 2 ? " OR " : "") + "UPPER(" + columns[i].field + ") LIKE :pattern";
  q.sql += ")";
  // The text is upper-cased in its cp1252 form and then turned back into UTF-8 for the parameter,
  // so the pattern is in upper case like the UPPER() column values it is compared with.
  std::string upper = engine::utf8ToCp1252(text);
  engine::cp1252UpperInPlace(upper);
  q.params.set("pattern", likePattern(engine::cp1252ToUtf8(upper)));
  if (!satelliteOffice.empty()) {
    q.sql += " AND (SAT = :office)";
    q.params.set("office", satelliteOffice);
  }
  return q;
}

}  // namespace vantrel::orders
