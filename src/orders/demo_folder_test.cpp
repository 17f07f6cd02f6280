// The demo folder of `vantrelctl init --demo` as the order form meets it:
// its orders must agree with its options and lookups, or a first look at
// the program shows carrier names under "# Pallets" and totals that jump
// the moment an order is touched.
#include <gtest/gtest.h>

#include <set>

#include "db/folder_setup.h"
#include "engine/cursor.h"
#include "orders/profit_recalc.h"
#include "testing/data_folder_test.h"

namespace vantrel::orders {
namespace {

// Loads the demo data into a fresh folder and checks it against its own options and lookups. SetUp
// adds the demo records after the base fixture's setup. options reads the company ID field padded
// to 40 characters, so fixed positions can be indexed. lookupValues collects VALUE from every
// LOOKUP row of one type. The first test checks each order's coded fields and pallet count; the
// second recalculates every order and expects no amount, scale or rate source to change.
class DemoFolderTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    db::addDemoData(*m_db);
  }

  std::string options() {
    auto company = m_db->open("COMPANY");
    company->first();
    std::string id = company->asString("ID");
    // The padding keeps id[20] in range when the stored ID is shorter, and a missing position then
    // reads as a blank rather than 'Y'.
    id.resize(40, ' ');
    return id;
  }

  std::set<std::string> lookupValues(const char* type) {
    std::set<std::string> values;
    auto lookup = m_db->open("LOOKUP");
    for (lookup->first(); !lookup->eof(); lookup->next())
      if (lookup->asString("TYPE") == type) values.insert(lookup->asString("VALUE"));
    return values;
  }
};

bool isWholeNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(DemoFolderTest, EveryOrderFitsTheOptionsAndLookupsItIsShownWith) {
  const std::string id = options();
  const bool pallets = id[20] == 'Y';
  struct Coded {
    const char* field;
    const char* lookupType;
  };
  const Coded coded[] = {{"SERV_REQU", "S"}, {"STATUS", "U"}, {"MOP", "M"}};
  std::map<std::string, std::set<std::string>> allowed;
  // A blank order field passes only if some lookup row of that type has a blank VALUE.
  for (const Coded& c : coded) allowed[c.field] = lookupValues(c.lookupType);

  auto orders = m_db->open("HAWB");
  int checked = 0;
  // checked counts visited rows, so the final check fails on an empty HAWB table instead of
  // passing with nothing tested.
  for (orders->first(); !orders->eof(); orders->next(), ++checked) {
    const std::string orderNum = orders->asString("ORDER_NUM");
    // With pallets on, AIRLINE is shown as "# Pallets" and must hold a count.
    const std::string airline = orders->asString("AIRLINE");
    if (pallets) {
      EXPECT_TRUE(airline.empty() || isWholeNumber(airline)) << orderNum << ": " << airline;
    }
    for (const Coded& c : coded)
      EXPECT_TRUE(allowed[c.field].count(orders->asString(c.field))) << orderNum << " " << c.field;
    // Truck orders must carry no air service code.
    if (orders->asString("CARR_TYPE") == "TRUCK") {
      EXPECT_TRUE(orders->isEmpty("AIR_SERV")) << orderNum;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(DemoFolderTest, RecalculatingAnOrderChangesNoAmount) {
  auto company = m_db->open("COMPANY");
  company->first();
  ProfitRecalc recalc(*m_data, readRatingSettings(*company));
  engine::Cursor& order = m_data->acquire("Hawb", "ORDER_NUM");
  const char* const money[] = {"WRATE_AF", "RATE_AF",   "WRATE_PU",   "WRATE_DEL", "WRATE_MISC",
                               "INV_AMT",  "SHIP_COST", "AIR_CHARGE", "CCN_AMT",   "PROFIT"};
  for (order.first(); !order.eof(); order.next()) {
    const std::string orderNum = order.asString("ORDER_NUM");
    std::map<std::string, double> before;
    // Values are captured before the recalculation; the 0.001 tolerance absorbs floating error but
    // not a change of a cent.
    for (const char* field : money) before[field] = order.asFloat(field);
    const std::string scale = order.asString("SCALE_AF");
    const std::string source = order.asString("RTYPE_AF");
    RecalcReport report = recalc.recalculate();
    // ASSERT stops at the first order that is not posted, since its amounts would say nothing.
    ASSERT_EQ(report.outcome, RecalcOutcome::kPosted) << orderNum;
    // The streamed message, and so notices.front(), is evaluated only when the expectation fails,
    // that is, when notices is non-empty.
    EXPECT_TRUE(report.notices.empty()) << orderNum << ": " << report.notices.front();
    for (const char* field : money)
      EXPECT_NEAR(order.asFloat(field), before[field], 0.001) << orderNum << " " << field;
    // rateByCustomerTariff clears SCALE_AF when no family matches, so this catches demo orders
    // whose service request fits no tariff label.
    EXPECT_EQ(order.asString("SCALE_AF"), scale) << orderNum;
    EXPECT_EQ(order.asString("RTYPE_AF"), source) << orderNum;
  }
}

}  // namespace
}  // namespace vantrel::orders
