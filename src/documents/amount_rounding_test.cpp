// One amount, one answer: the same amounts stored into a two-decimal field,
// shown by the widget kit, printed and rounded by a report formula and
// written by vantrelctl sql all round alike, halves away from zero on the
// decimal the amount reads as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "documents/formula.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"
#include "ui/field_text.h"

namespace vantrel::documents {
namespace {

struct Amount {
  std::string typed;     // as a person writes it: three decimals at most
  std::string expected;  // to two decimals
};

// Formulas here name no fields, formulas or totals.
class LiteralScope : public FormulaScope, public FormulaContext {
 public:
  std::optional<FieldRef> field(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<NamedRef> formula(std::string_view) override { return std::nullopt; }
  std::optional<NamedRef> runningTotal(std::string_view) override { return std::nullopt; }
  int groupLevel(int) override { return -1; }
  int addAggregate(AggregateKind, std::shared_ptr<const Formula>) override { return 0; }
  Value field(int) override { return {}; }
  Value formula(int) override { return {}; }
  Value runningTotal(int) override { return {}; }
  Value special(SpecialField) override { return {}; }
  Value aggregate(int, int) override { return {}; }

  Value run(const std::string& text) { return Formula::compile(text, *this)->evaluate(*this); }
};

// thousandths / 1000 in fixed notation with `places` decimals of it kept.
std::string thousandthsText(int64_t thousandths, int places) {
  const bool negative = thousandths < 0;
  std::string digits = std::to_string(negative ? -thousandths : thousandths);
  if (digits.size() < 4) digits = std::string(4 - digits.size(), '0') + digits;
  const size_t whole = digits.size() - 3;
  const std::string text = digits.substr(0, whole) + "." + digits.substr(whole, size_t(places));
  return negative ? "-" + text : text;
}

// Every x.xx5 amount below 2,000,000 sampled at a stride that walks through
// all cent endings, each also negative, and the ones that have gone wrong.
std::vector<Amount> amounts() {
  std::vector<Amount> out = {
      {"262198.095", "262198.10"}, {"-262198.095", "-262198.10"},
      {"1.005", "1.01"},           {"-1.005", "-1.01"},
      {"2.675", "2.68"},           {"0.005", "0.01"},
      {"-0.005", "-0.01"},         {"1999999.995", "2000000.00"},
      {"0.000", "0.00"},
  };
  for (int64_t cents = 0; cents < 200000000; cents += 99991) {
    for (int64_t sign : {1, -1}) {
      const int64_t half = sign * (cents * 10 + 5);
      out.push_back({thousandthsText(half, 3), thousandthsText(sign * (cents + 1) * 10, 2)});
    }
  }
  return out;
}

std::string withoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

TEST(AmountRounding, StoredShownPrintedAndExportedAmountsAgree) {
  const std::vector<Amount> cases = amounts();
  testing::TempFolder folder;
  {
    engine::Database db(folder.path());
    db.createTable("AMOUNTS", "Seq N6,0; Twice N14,2; Stored N12,2");
    auto table = db.open("AMOUNTS");
    for (size_t i = 0; i < cases.size(); ++i) {
      const double amount = std::strtod(cases[i].typed.c_str(), nullptr);
      table->append();
      table->setInteger("SEQ", int64_t(i));
      table->setFloat("TWICE", 2 * amount);  // exact: twice a three-decimal half has two decimals
      table->setFloat("STORED", amount);
      table->post();
    }
  }

  // vantrelctl works the amount out again (twice of it halved is the same double) and prints it.
  testing::ProcessResult sql =
      testing::runProcess(testing::builtProgram("vantrelctl"),
                          {"sql", folder.path(), "SELECT SEQ, TWICE * 0.5 AS AMOUNT FROM AMOUNTS"});
  ASSERT_EQ(sql.exitCode, 0) << sql.err;
  std::map<size_t, std::string> exported;
  std::istringstream lines(sql.out);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t comma = line.find(',');
    exported[size_t(std::stoul(line.substr(0, comma)))] = line.substr(comma + 1);
  }
  ASSERT_EQ(exported.size(), cases.size());

  engine::Database db(folder.path());
  auto table = db.open("AMOUNTS");
  const engine::FieldDefinition twoDecimals{"AMOUNT", engine::FieldType::kNumeric, 12, 2};
  LiteralScope scope;
  size_t i = 0;
  for (table->first(); !table->eof(); table->next(), ++i) {
    const Amount& c = cases[i];
    SCOPED_TRACE(c.typed);
    const double amount = std::strtod(c.typed.c_str(), nullptr);
    EXPECT_EQ(table->asString("STORED"), c.expected);
    EXPECT_EQ(ui::displayText(twoDecimals, Value(amount), false), c.expected);
    EXPECT_EQ(withoutCommas(ui::formatMoney(amount)), c.expected);
    EXPECT_EQ(scope.run("ToText(" + c.typed + ", 2, \"\")"), Value(c.expected));
    EXPECT_EQ(withoutCommas(scope.run("ToText(" + c.typed + ", \"#,##0.00\")").text()), c.expected);
    EXPECT_EQ(scope.run("Round(" + c.typed + ", 2)"), Value(std::strtod(c.expected.c_str(), nullptr)));
    EXPECT_EQ(exported[i], c.expected);
    if (HasFailure()) break;  // one amount's story is enough
  }
  EXPECT_EQ(i, cases.size());
}

}  // namespace
}  // namespace vantrel::documents
