// RecalcProfit on real tables: one table of cases for the charge steps,
// the carrier charge, cost, commission and profit, then the behaviours
// around them: messages, invoiced orders, locks, the editing user and
// amounts that do not fit.
#include "orders/profit_recalc.h"

#include "engine/error.h"
#include "orders/rating_fixture.h"
#include "testing/holding_process.h"

namespace vantrel::orders {
namespace {

using engine::Value;

// The notice the customer tariff gives when it finds no matching service request; cases that
// expect it also expect SCALE_AF and RATE_AF to be cleared.
const char* const kNoMatch = "Cannot find a matching service request. Please enter rate manually!";

// Runs on the tables and helpers of RatingTest; addRow, addOrder, storedOrder, gotoOrder, m_data,
// m_hawb and m_prompt come from there.
class ProfitRecalcTest : public RatingTest {
 protected:
  void SetUp() override {
    RatingTest::SetUp();
    // TARIFF: the cases read T_LBL_Z_n as the service request of family n. Here S is family 1 (the
    // SAME rates, minimum 75, zone 1 at 40, zone 3 at 50) and N is family 2 (the NEXT rates,
    // minimum 30, zone 1 at 20). So service N in zone 3 finds rate 0 and keeps the order's own
    // rate.
    addRow("CUSTOMER", {{"CUST_NUM", "TARIFF"},
                        {"T_LBL_Z_1", "S"},
                        {"T_LBL_Z_2", "N"},
                        {"T_SAME_MIN", 75.0},
                        {"T_SAME_Z_1", 40.0},
                        {"T_SAME_Z_3", 50.0},
                        {"T_NEXT_MIN", 30.0},
                        {"T_NEXT_Z_1", 20.0}});
    // FLAT prices by the zone amount itself whatever the weight. Zone 2 gives 95, and zone 3's 40
    // is raised to the family minimum of 50.
    addRow("CUSTOMER", {{"CUST_NUM", "FLAT"},
                        {"FLATRATE", true},
                        {"T_LBL_Z_1", "S"},
                        {"T_SAME_MIN", 50.0},
                        {"T_SAME_Z_2", 95.0},
                        {"T_SAME_Z_3", 40.0}});
    // TWICE labels families 1 and 4 both S, which the tariff refuses as no match. The freight
    // still ends at 85, the minimum of the last family with that label.
    addRow("CUSTOMER", {{"CUST_NUM", "TWICE"},
                        {"T_LBL_Z_1", "S"},
                        {"T_LBL_Z_4", "S"},
                        {"T_SAME_MIN", 60.0},
                        {"T_SAME_Z_1", 40.0},
                        {"T_3DAY_MIN", 85.0},
                        {"T_3DAY_Z_1", 45.0}});
    // HALF LB rates by weight with minimum 20. BY UNIT has a basis the rate sheet has no formula
    // for, so the freight typed on the order stays.
    addRow("RATES", {{"DESC", "HALF LB"}, {"RBASED_ON", "WT"}, {"RATE", 0.5}, {"MIN", 20.0}});
    addRow("RATES", {{"DESC", "BY UNIT"}, {"RBASED_ON", "UN"}, {"RATE", 3.0}, {"MIN", 5.0}});
  }

  // Compares by the type of the expected value: numbers within 1e-9, logicals exactly, and
  // anything else as text, with a null expected value meaning an empty string.
  void expectFields(const std::string& orderNum, const Fields& expected) {
    auto stored = storedOrder(orderNum);
    for (const auto& [name, value] : expected) {
      if (value.type() == Value::Type::kNumber)
        EXPECT_NEAR(stored->asFloat(name), value.number(), 1e-9) << name;
      else if (value.type() == Value::Type::kLogical)
        EXPECT_EQ(stored->asBool(name), value.logical()) << name;
      else
        EXPECT_EQ(stored->asString(name), value.isNull() ? "" : value.text()) << name;
    }
  }
};

// Each setting below changes one or two fields from the defaults; kPer100 is the defaults
// themselves, with rates per 100 lb.
constexpr RatingSettings kPer100{};
// Example: a HALF LB order of 30 lb at 0.5 per lb gives 15, which is raised to the row's minimum
// of 20.
constexpr RatingSettings kPerLb{.ratePerPound = true};
// Example: an invoiced order keeps its freight and total of 90, while the carrier charge 250 × 55
// / 100 = 137.5 still updates. The profit becomes 90 − 137.5 = −47.5.
constexpr RatingSettings kLocked{.lockInvoiced = true};
// With the fuel order, every line but fuel adds up to 200 + 20 + 30 + 10 + 10 + 8 = 278. Fuel is
// 12 % of that, 33.36, and the total is 311.36.
constexpr RatingSettings kFuelOnTotal{.fuelBasis = 'T'};
// Fuel on freight alone is 12 % of 200 = 24, which brings the total to 302.
constexpr RatingSettings kFuelOnFreight{.fuelBasis = 'F'};
// Example: a declared value of 5000 at the company rate 0.5 per 100 gives a valuation charge of
// 25.
constexpr RatingSettings kValuation{.valuationRate = 0.5};
constexpr RatingSettings kAirTax{.airTax = 6.0};
constexpr RatingSettings kAirTaxPerLb{.ratePerPound = true, .airTax = 6.0};
// Example: billed 500 less cost 320 leaves 180. The 10 % commission is 18, and the profit is 500 −
// 320 − 18 = 162.
constexpr RatingSettings kBilledProfit{.commissionBasis = 'P'};
// Example: 10 % of freight 400 is a commission of 40, so the profit is 400 − 100 − 40 = 260.
constexpr RatingSettings kAirProfit{.commissionBasis = 'A'};

// One row of the table: the settings, the fields written before the run, the fields expected after
// it and the notices expected in order.
struct ChargeCase {
  const char* name;
  RatingSettings settings;
  Fields order;
  Fields expected;
  std::vector<std::string> notices;  // "{order}" stands for the order number
};

// An order priced by customer tariff.
Fields tariffOrder(const char* customer, const char* zone, const char* service, double weight,
                   double rate = 0) {
  // RTYPE_AF "C" selects the customer tariff; a rate of 0 means the order brings none of its own.
  return {{"CUST_NUM", customer}, {"RTYPE_AF", "C"},      {"SCALE_AF", zone},
          {"SERV_REQU", service}, {"CRG_WEIGHT", weight}, {"RATE_AF", rate}};
}

// Charge lines shared by the fuel cases: freight 200 typed by hand, pickup
// 10 % of it, delivery 30 and valuation 10 typed, line 2 by weight (2 x 5,
// stored 4 before the run), line 3 typed 8.
Fields fuelOrder(const char* description) {
  // The fuel line is line MISC with scale "%". Whether it counts as fuel, and on what basis,
  // follows from its description and the settings of each case.
  return {{"WRATE_AF", 200.0},       {"CRG_WEIGHT", 200.0}, {"SCALE_PU", "%"},   {"RATE_PU", 10.0},
          {"WRATE_DEL", 30.0},       {"WRATE_VAL", 10.0},   {"SCALE_MIS2", "X"}, {"RATE_MIS2", 5.0},
          {"WRATE_MIS2", 4.0},       {"WRATE_MIS3", 8.0},   {"SCALE_MISC", "%"}, {"RATE_MISC", 12.0},
          {"DESC_MISC", description}};
}

// Tariff examples: 250 lb at 40 per 100 gives 100. 150 lb gives 60, which is raised to the minimum
// of 75. With no service request, 300 lb at the order's rate of 10 gives 30, and the zone is kept.
// Rate sheet: 100 lb at the order's own 0.75 gives 75.
const std::vector<ChargeCase>& chargeCases() {
  // Chargeable weight examples: 82.5 against a confirmed weight of 80 rounds half to even, to 82.
  // 41.5 rounds to 42, also even. A typed weight below 0.5 counts as none, so the dimensional
  // weight 10 takes its place.
  static const std::vector<ChargeCase> cases = {
      // Customer tariff
      {"zone rate per 100 lb",
       kPer100,
       tariffOrder("TARIFF", "Z1", "S", 250),
       {{"RATE_AF", 40.0}, {"WRATE_AF", 100.0}, {"INV_AMT", 100.0}, {"SCALE_AF", "Z1"}},
       {}},
      {"zone charge below the family minimum",
       kPer100,
       tariffOrder("TARIFF", "Z1", "S", 150),
       {{"WRATE_AF", 75.0}, {"INV_AMT", 75.0}},
       {}},
      {"zone rate 0 keeps the order's rate",
       kPer100,
       tariffOrder("TARIFF", "Z3", "N", 400, 12.5),
       {{"RATE_AF", 12.5}, {"WRATE_AF", 50.0}},
       {}},
      {"flat rate whatever the weight",
       kPer100,
       tariffOrder("FLAT", "Z2", "S", 1000),
       {{"WRATE_AF", 95.0}},
       {}},
      {"flat rate raised to the family minimum",
       kPer100,
       tariffOrder("FLAT", "Z3", "S", 1000),
       {{"WRATE_AF", 50.0}},
       {}},
      {"service request of two families: last family's minimum",
       kPer100,
       tariffOrder("TWICE", "Z1", "S", 1000),
       {{"SCALE_AF", ""}, {"RATE_AF", 0.0}, {"WRATE_AF", 85.0}, {"RTYPE_AF", "C"}},
       {kNoMatch}},
      {"whole-number zone",
       kPer100,
       tariffOrder("TARIFF", "7", "S", 1000, 9),
       {{"SCALE_AF", ""}, {"RATE_AF", 0.0}, {"WRATE_AF", 75.0}},
       {kNoMatch}},
      {"no service request: zone and source kept, priced at the order's rate",
       kPer100,
       tariffOrder("TARIFF", "Z1", "", 300, 10),
       {{"SCALE_AF", "Z1"}, {"RTYPE_AF", "C"}, {"RATE_AF", 10.0}, {"WRATE_AF", 30.0}},
       {"Order# {order} Service Request Level Required to Compute Rate."}},
      {"a scale that is no zone is not looked up",
       kPer100,
       tariffOrder("TARIFF", "MXR", "", 300, 10),
       {{"SCALE_AF", "MXR"}, {"RTYPE_AF", "C"}, {"WRATE_AF", 30.0}},
       {}},
      {"customer not on file finds no tariff",
       kPer100,
       tariffOrder("NOBODY", "Z1", "S", 300, 10),
       {{"SCALE_AF", ""}, {"RATE_AF", 0.0}, {"WRATE_AF", 0.0}},
       {kNoMatch}},
      {"service request no family carries",
       kPer100,
       tariffOrder("TARIFF", "Z1", "X", 300),
       {{"SCALE_AF", ""}, {"WRATE_AF", 0.0}},
       {kNoMatch}},
      {"empty rate source keeps the typed freight despite a zone",
       kPer100,
       {{"CUST_NUM", "TARIFF"},
        {"SCALE_AF", "Z3"},
        {"SERV_REQU", "S"},
        {"CRG_WEIGHT", 250.0},
        {"WRATE_AF", 123.45}},
       {{"WRATE_AF", 123.45}, {"INV_AMT", 123.45}, {"RTYPE_AF", ""}},
       {}},
      // Rate sheet
      {"rate sheet per lb raised to the row's minimum",
       kPerLb,
       {{"RTYPE_AF", "R"}, {"RDESC_AF", "HALF LB"}, {"RATE_AF", 0.5}, {"CRG_WEIGHT", 30.0}},
       {{"WRATE_AF", 20.0}},
       {}},
      {"rate sheet uses the order's own rate",
       kPerLb,
       {{"RTYPE_AF", "R"}, {"RDESC_AF", "HALF LB"}, {"RATE_AF", 0.75}, {"CRG_WEIGHT", 100.0}},
       {{"WRATE_AF", 75.0}},
       {}},
      {"rate description not on file keeps the freight",
       kPer100,
       {{"RTYPE_AF", "R"}, {"RDESC_AF", "GONE"}, {"RATE_AF", 1.0}, {"CRG_WEIGHT", 100.0}, {"WRATE_AF", 77.0}},
       {{"WRATE_AF", 77.0}},
       {}},
      {"rate basis without a formula keeps the freight",
       kPer100,
       {{"RTYPE_AF", "R"},
        {"RDESC_AF", "BY UNIT"},
        {"RATE_AF", 3.0},
        {"CRG_WEIGHT", 100.0},
        {"WRATE_AF", 66.0}},
       {{"WRATE_AF", 66.0}},
       {}},
      // Chargeable weight
      {"chargeable weight from the dimensional weight, halves to even",
       kPer100,
       {{"DIM_WEIGHT", 82.5}, {"CNF_WEIGHT", 80.0}},
       {{"CRG_WEIGHT", 82.0}},
       {}},
      {"chargeable weight from the confirmed weight",
       kPer100,
       {{"DIM_WEIGHT", 39.6}, {"CNF_WEIGHT", 41.5}},
       {{"CRG_WEIGHT", 42.0}},
       {}},
      {"typed chargeable weight stays",
       kPer100,
       {{"CRG_WEIGHT", 12.0}, {"DIM_WEIGHT", 100.0}},
       {{"CRG_WEIGHT", 12.0}},
       {}},
      {"under half a pound reads as no chargeable weight",
       kPer100,
       {{"CRG_WEIGHT", 0.4}, {"DIM_WEIGHT", 10.0}},
       {{"CRG_WEIGHT", 10.0}},
       {}},
      // Charge lines
      {"weight lines with a scale; a blank scale keeps the typed amount",
       kPer100,
       {{"CRG_WEIGHT", 200.0},
        {"SCALE_PU", "W"},
        {"RATE_PU", 5.0},
        {"WRATE_DEL", 7.5},
        {"RATE_DEL", 9.0},
        {"SCALE_MISC", "M"},
        {"RATE_MISC", 3.0}},
       {{"WRATE_PU", 10.0}, {"WRATE_DEL", 7.5}, {"WRATE_MISC", 6.0}, {"INV_AMT", 23.5}},
       {}},
      {"percent lines take a share of the freight",
       kPer100,
       {{"WRATE_AF", 200.0},
        {"SCALE_PU", "%"},
        {"RATE_PU", 10.0},
        {"SCALE_DEL", "%"},
        {"RATE_DEL", 5.0},
        {"SCALE_MISC", "%"},
        {"RATE_MISC", 1.0},
        {"DESC_MISC", "Handling"}},
       {{"WRATE_PU", 20.0}, {"WRATE_DEL", 10.0}, {"WRATE_MISC", 2.0}, {"INV_AMT", 232.0}},
       {}},
      {"valuation takes the company rate when the order has none",
       kValuation,
       {{"DEC_VALUE", 5000.0}, {"SCALE_VAL", "Y"}},
       {{"RATE_VAL", 0.5}, {"WRATE_VAL", 25.0}, {"INV_AMT", 25.0}},
       {}},
      {"valuation at the order's own rate",
       kValuation,
       {{"DEC_VALUE", 5000.0}, {"SCALE_VAL", "Y"}, {"RATE_VAL", 1.0}},
       {{"RATE_VAL", 1.0}, {"WRATE_VAL", 50.0}},
       {}},
      {"valuation without a scale stays as typed",
       kValuation,
       {{"DEC_VALUE", 5000.0}, {"WRATE_VAL", 9.0}},
       {{"RATE_VAL", 0.0}, {"WRATE_VAL", 9.0}},
       {}},
      {"fuel on total charges counts every line but itself, with lines 2 to 4 of this run",
       kFuelOnTotal,
       fuelOrder("FUEL"),
       {{"WRATE_PU", 20.0}, {"WRATE_MIS2", 10.0}, {"WRATE_MISC", 33.36}, {"INV_AMT", 311.36}},
       {}},
      {"fuel on freight only",
       kFuelOnFreight,
       fuelOrder("FSC"),
       {{"WRATE_MISC", 24.0}, {"INV_AMT", 302.0}},
       {}},
      {"blank fuel basis counts as total charges", kPer100, fuelOrder(" FUEL"), {{"WRATE_MISC", 33.36}}, {}},
      {"a description that only names fuel keeps lines 2 to 4 as they stood",
       kFuelOnTotal,
       fuelOrder("Fuel Surcharge"),
       {{"WRATE_MIS2", 10.0}, {"WRATE_MISC", 32.64}, {"INV_AMT", 310.64}},
       {}},
      {"lines 2 to 4 have no percent form",
       kPer100,
       {{"CRG_WEIGHT", 300.0}, {"SCALE_MIS3", "%"}, {"RATE_MIS3", 10.0}, {"WRATE_AF", 500.0}},
       {{"WRATE_MIS3", 30.0}, {"INV_AMT", 530.0}},
       {}},
      {"C.O.D. fee is billed, the C.O.D. amount is not",
       kPer100,
       {{"WRATE_AF", 100.0}, {"COD_FEE", 15.0}, {"COD_AMOUNT", 500.0}},
       {{"INV_AMT", 115.0}, {"COD_AMOUNT", 500.0}},
       {}},
      {"empty C.O.D. fields become 0",
       kPer100,
       {{"WRATE_AF", 100.0}},
       {{"COD_FEE", "0.00"}, {"COD_AMOUNT", "0.00"}, {"INV_AMT", 100.0}},
       {}},
      // Invoiced orders
      {"option 14 protects an invoiced order's charges; cost and profit still follow",
       kLocked,
       {{"INV_NUMC", "INV1"},
        {"CUST_NUM", "TARIFF"},
        {"RTYPE_AF", "C"},
        {"SCALE_AF", "Z1"},
        {"SERV_REQU", "S"},
        {"CRG_WEIGHT", 250.0},
        {"WRATE_AF", 90.0},
        {"INV_AMT", 90.0},
        {"AIR_COMPUT", true},
        {"AIR_RATE", 55.0}},
       {{"WRATE_AF", 90.0},
        {"INV_AMT", 90.0},
        {"AIR_CHARGE", 137.5},
        {"SHIP_COST", 137.5},
        {"PROFIT", -47.5}},
       {}},
      {"without option 14 an invoiced order's lines follow but its total stays",
       kPer100,
       {{"INV_NUMC", "INV1"},
        {"CUST_NUM", "TARIFF"},
        {"RTYPE_AF", "C"},
        {"SCALE_AF", "Z1"},
        {"SERV_REQU", "S"},
        {"CRG_WEIGHT", 250.0},
        {"WRATE_AF", 90.0},
        {"INV_AMT", 90.0},
        {"PUA_CHARGE", 50.0}},
       {{"WRATE_AF", 100.0}, {"INV_AMT", 90.0}, {"PROFIT", 40.0}},
       {}},
      // Carrier charge, cost, commission, profit
      {"carrier charge per 100 lb with airline tax",
       kAirTax,
       {{"AIR_COMPUT", true}, {"AIR_RATE", 55.0}, {"CRG_WEIGHT", 200.0}, {"AIRLINE", "UA"}},
       {{"AIR_CHARGE", 116.6}, {"SHIP_COST", 116.6}, {"PROFIT", -116.6}},
       {}},
      {"carrier charge without an airline has no tax",
       kAirTax,
       {{"AIR_COMPUT", true}, {"AIR_RATE", 55.0}, {"CRG_WEIGHT", 200.0}},
       {{"AIR_CHARGE", 110.0}},
       {}},
      {"carrier charge per lb",
       kAirTaxPerLb,
       {{"AIR_COMPUT", true}, {"AIR_RATE", 0.5}, {"CRG_WEIGHT", 200.0}},
       {{"AIR_CHARGE", 100.0}},
       {}},
      {"audited carrier section keeps its charge",
       kAirTax,
       {{"AIR_COMPUT", true},
        {"AIR_AUD", "C"},
        {"AIR_RATE", 55.0},
        {"CRG_WEIGHT", 200.0},
        {"AIR_CHARGE", 80.0}},
       {{"AIR_CHARGE", 80.0}},
       {}},
      {"lower-case audit mark does not freeze the carrier charge",
       kAirTax,
       {{"AIR_COMPUT", true},
        {"AIR_AUD", "c"},
        {"AIR_RATE", 55.0},
        {"CRG_WEIGHT", 200.0},
        {"AIR_CHARGE", 80.0}},
       {{"AIR_CHARGE", 110.0}},
       {}},
      {"carrier charge not computed keeps the typed amount",
       kAirTax,
       {{"AIR_RATE", 55.0}, {"CRG_WEIGHT", 200.0}, {"AIR_CHARGE", 80.0}},
       {{"AIR_CHARGE", 80.0}},
       {}},
      {"total cost adds every carrier and agent charge",
       kPer100,
       {{"AIR_CHARGE", 50.0},
        {"PUA_CHARGE", 10.0},
        {"DA_CHARGE", 20.0},
        {"TRANS_CHRG", 5.0},
        {"TRANS_CHRF", 6.0},
        {"AIR2_CHARG", 1.0},
        {"AIR3_CHARG", 2.0},
        {"AIR4_CHARG", 3.0},
        {"AIR5_CHARG", 4.0},
        {"WRATE_AF", 300.0}},
       {{"SHIP_COST", 101.0}, {"PROFIT", 199.0}},
       {}},
      {"commission on billed less cost",
       kBilledProfit,
       {{"WRATE_AF", 500.0}, {"PUA_CHARGE", 320.0}, {"CCN_PRCT", 10.0}},
       {{"INV_AMT", 500.0}, {"SHIP_COST", 320.0}, {"CCN_AMT", 18.0}, {"PROFIT", 162.0}},
       {}},
      {"commission on the freight charge",
       kAirProfit,
       {{"WRATE_AF", 400.0}, {"PUA_CHARGE", 100.0}, {"CCN_PRCT", 10.0}},
       {{"CCN_AMT", 40.0}, {"PROFIT", 260.0}},
       {}},
      {"blank commission basis also takes a share of the freight",
       kPer100,
       {{"WRATE_AF", 400.0}, {"PUA_CHARGE", 100.0}, {"CCN_PRCT", 10.0}},
       {{"CCN_AMT", 40.0}, {"PROFIT", 260.0}},
       {}},
      {"no commission percent keeps the typed commission",
       kBilledProfit,
       {{"WRATE_AF", 400.0}, {"CCN_AMT", 12.0}},
       {{"CCN_AMT", 12.0}, {"PROFIT", 388.0}},
       {}},
      {"profit uses the commission as stored, so the figures add up",
       kAirProfit,
       {{"WRATE_AF", 2.5}, {"CCN_PRCT", 5.0}},
       {{"CCN_AMT", 0.13}, {"PROFIT", 2.37}},
       {}},
  };
  return cases;
}

TEST_F(ProfitRecalcTest, ChargeStepsCostCommissionAndProfit) {
  int n = 0;
  // Every case gets its own order, R1, R2 and so on, and a fresh ProfitRecalc with the case's
  // settings, so no confirmation or told notice carries over.
  for (const ChargeCase& c : chargeCases()) {
    SCOPED_TRACE(c.name);
    std::string orderNum = "R" + std::to_string(++n);
    addOrder(orderNum, c.order);
    ProfitRecalc recalc(*m_data, c.settings);
    RecalcReport report = recalc.recalculate();
    EXPECT_EQ(report.outcome, RecalcOutcome::kPosted);
    // A posted run must leave the cursor browsing, not in edit mode.
    EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
    std::vector<std::string> notices;
    for (std::string text : c.notices) {
      // "{order}" is seven characters long and is replaced by the order number the case was given.
      if (size_t at = text.find("{order}"); at != std::string::npos) text.replace(at, 7, orderNum);
      notices.push_back(text);
    }
    EXPECT_EQ(report.notices, notices);
    expectFields(orderNum, c.expected);
  }
}

// The same ProfitRecalc rates A, then B, then A again. A must still price by its own FLAT FEE row
// at 150, with no 500 minimum, after B used HALF LB (100 lb × 0.5 = 50).
TEST_F(ProfitRecalcTest, RateRowIsLookedUpForEachOrderByItsOwnDescription) {
  addRow("RATES", {{"DESC", "FLAT FEE"}, {"RBASED_ON", "FR"}, {"RATE", 99.0}, {"MIN", 500.0}});
  ProfitRecalc recalc(*m_data, kPerLb);
  addOrder("A", {{"RTYPE_AF", "R"}, {"RDESC_AF", "FLAT FEE"}, {"RATE_AF", 150.0}, {"CRG_WEIGHT", 10.0}});
  recalc.recalculate();
  addOrder("B", {{"RTYPE_AF", "R"}, {"RDESC_AF", "HALF LB"}, {"RATE_AF", 0.5}, {"CRG_WEIGHT", 100.0}});
  recalc.recalculate();
  ASSERT_TRUE(gotoOrder("A"));
  recalc.recalculate();
  expectFields("A", {{"WRATE_AF", 150.0}});  // flat: no minimum
  expectFields("B", {{"WRATE_AF", 50.0}});
}

// A notice does not stop the run. The freight prices at the order's rate (100 lb at 2 per 100 =
// 2), pickup is 50 % of it, 1, and the total is 3.
TEST_F(ProfitRecalcTest, RecalcProfitShowsTheRatingMessagesAndGoesOn) {
  addOrder("M1", {{"CUST_NUM", "TARIFF"},
                  {"RTYPE_AF", "C"},
                  {"SCALE_AF", "Z1"},
                  {"CRG_WEIGHT", 100.0},
                  {"RATE_AF", 2.0},
                  {"SCALE_PU", "%"},
                  {"RATE_PU", 50.0}});
  ProfitRecalc recalc(*m_data, kPer100);
  EXPECT_TRUE(recalc.recalcProfit());
  EXPECT_EQ(m_prompt.texts(),
            std::vector<std::string>{"Order# M1 Service Request Level Required to Compute Rate."});
  expectFields("M1", {{"WRATE_AF", 2.0}, {"WRATE_PU", 1.0}, {"INV_AMT", 3.0}});
}

TEST_F(ProfitRecalcTest, AMissingServiceIsToldOnceAndChoosingItPricesByTheTariff) {
  addOrder("M2", tariffOrder("TARIFF", "Z1", "", 300, 10));
  const std::string missing = "Order# M2 Service Request Level Required to Compute Rate.";
  ProfitRecalc recalc(*m_data, kPer100);
  struct Step {
    const char* what;
    const char* service;
    std::vector<std::string> told;  // every message so far
    double freight;
  };
  // Each step types a service, posts, and recalculates through recalcProfit. The first step tells.
  // The second is silent because the same notice still holds. Service S prices at 300 × 40 / 100 =
  // 120 and empties the told list, so taking S away tells again.
  const Step steps[] = {
      {"first recalculation tells", "", {missing}, 30.0},
      {"the next field exit does not repeat it", "", {missing}, 30.0},
      {"the chosen service prices by the kept zone", "S", {missing}, 120.0},
      {"a service taken away again is told again", "", {missing, missing}, 120.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(gotoOrder("M2"));
    m_hawb->edit();
    m_hawb->setString("SERV_REQU", step.service);
    m_hawb->post();
    EXPECT_TRUE(recalc.recalcProfit());
    EXPECT_EQ(m_prompt.texts(), step.told);
    expectFields("M2", {{"SCALE_AF", "Z1"}, {"RTYPE_AF", "C"}, {"WRATE_AF", step.freight}});
  }
}

TEST_F(ProfitRecalcTest, InvoicedOrderConfirmationCoversOnlyThatOrder) {
  Fields invoiced = {{"INV_NUMC", "INV7"},  {"RTYPE_AF", "R"},  {"RDESC_AF", "HALF LB"}, {"RATE_AF", 0.5},
                     {"CRG_WEIGHT", 100.0}, {"WRATE_AF", 10.0}, {"INV_AMT", 10.0}};
  addOrder("I1", invoiced);
  addOrder("I2", invoiced);
  ProfitRecalc recalc(*m_data, {.lockInvoiced = true, .ratePerPound = true});
  // Padded to ten like a stored ORDER_NUM; the trimmed comparison still matches "I1".
  recalc.confirmInvoicedRecalc("I1        ");
  ASSERT_TRUE(gotoOrder("I2"));
  // Option 14 and no confirmation for I2: its charges are not rated and both its figures stay at
  // 10.
  EXPECT_FALSE(recalc.recalculate().chargesRated);
  ASSERT_TRUE(gotoOrder("I1"));
  EXPECT_TRUE(recalc.recalculate().chargesRated);
  expectFields("I1", {{"WRATE_AF", 50.0}, {"INV_AMT", 50.0}});
  expectFields("I2", {{"WRATE_AF", 10.0}, {"INV_AMT", 10.0}});

  // Without option 14 a confirmed order also gets its total rewritten.
  recalc.setSettings(kPerLb);
  ASSERT_TRUE(gotoOrder("I2"));
  recalc.recalculate();
  expectFields("I2", {{"WRATE_AF", 50.0}, {"INV_AMT", 10.0}});
  recalc.confirmInvoicedRecalc("I2");
  EXPECT_FALSE(recalc.invoicedRecalcConfirmed("I1"));
  recalc.recalculate();
  expectFields("I2", {{"INV_AMT", 50.0}});

  recalc.clearInvoicedRecalc();
  EXPECT_FALSE(recalc.invoicedRecalcConfirmed("I2"));
}

TEST_F(ProfitRecalcTest, PendingChangesArePostedFirstAndTheEditingUserIsStamped) {
  addOrder("U1", {{"WRATE_AF", 10.0}});
  m_data->user().name = "JOE";
  struct Case {
    RatingSettings settings;
    std::string user;
    const char* stamped;
  } cases[] = {
      {{.loginScreen = true}, "JOE", "JOE"}, {{.loginScreen = true}, "   ", ""}, {kPer100, "ANN", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    m_hawb->edit();
    // Clearing USER_EDIT stops one case's stamp from passing for the next.
    m_hawb->clear("USER_EDIT");
    m_hawb->setFloat("WRATE_PU", 5.0);  // typed, not yet posted
    m_data->user().name = c.user;
    ProfitRecalc(*m_data, c.settings).recalculate();
    // The unposted WRATE_PU of 5 was posted first, so the total is 10 + 5 = 15.
    expectFields("U1", {{"USER_EDIT", c.stamped}, {"INV_AMT", 15.0}});
  }
}

TEST_F(ProfitRecalcTest, OrderHeldByAnotherDesktopIsLeftAlone) {
  addOrder("L1", {{"WRATE_AF", 10.0}, {"INV_AMT", 1.0}});
  // Another process holds the L1 record, so tryEdit is refused.
  testing::HoldingProcess holder({.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "L1"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  ProfitRecalc recalc(*m_data, kPer100);
  EXPECT_FALSE(recalc.recalcProfit());
  // The refusal is warned once. Nothing is written (INV_AMT stays 1), and after the release the
  // same order posts with its total of 10.
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kRecalcEditRefused});
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  holder.release();
  expectFields("L1", {{"INV_AMT", 1.0}});
  EXPECT_EQ(recalc.recalculate().outcome, RecalcOutcome::kPosted);
  expectFields("L1", {{"INV_AMT", 10.0}});
}

TEST_F(ProfitRecalcTest, AnAmountTooLargeForItsFieldWritesNothingAndNamesTheOrder) {
  // With these values the rating produces an amount too large for its field.
  addRow("RATES", {{"DESC", "EACH"}, {"RBASED_ON", "FP"}, {"RATE", 1.0}});
  addOrder("BIG", {{"RTYPE_AF", "R"},
                   {"RDESC_AF", "EACH"},
                   {"RATE_AF", 99999.0},
                   {"CNF_PIECES", 99999.0},
                   {"DIM_WEIGHT", 40.0},
                   {"WRATE_AF", 5.0}});
  ProfitRecalc recalc(*m_data, kPer100);
  try {
    recalc.recalculate();
    ADD_FAILURE() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(e.code(), engine::ErrorCode::kValueTooLong);
    EXPECT_NE(std::string(e.what()).find("Order# BIG"), std::string::npos) << e.what();
  }
  // Cancelling undoes everything the run wrote. CRG_WEIGHT is back to 0 even though DIM_WEIGHT 40
  // would have settled it, and WRATE_AF stays 5.
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
  expectFields("BIG", {{"CRG_WEIGHT", 0.0}, {"WRATE_AF", 5.0}});
}

TEST_F(ProfitRecalcTest, EmptyOrderTableIsNothingToDo) {
  ProfitRecalc recalc(*m_data, kPer100);
  // No current record: nothing is rated or posted, recalcProfit reports success and shows nothing.
  EXPECT_EQ(recalc.recalculate().outcome, RecalcOutcome::kNoOrder);
  EXPECT_TRUE(recalc.recalcProfit());
  EXPECT_TRUE(m_prompt.records().empty());
}

TEST_F(ProfitRecalcTest, SettingsAreReadFromTheCompanyRecord) {
  auto company = m_db->open("COMPANY");
  company->edit();
  std::string id(40, ' ');
  // Option positions count from 1, so position 9 is index 8 of the ID string.
  id[8] = 'P';   // 9: commission on billed + profit
  id[13] = 'Y';  // 14: lock invoiced orders
  id[16] = 'L';  // 17: rates per lb
  id[26] = 'Y';  // 27: login screen
  testing::setFields(*company, {{"ID", id},
                                {"FUEL_SCON", "T"},
                                {"VAL_RATE", 0.75},
                                {"AIR_TAX", 6.25},
                                {"CO_DIM", 200.0},
                                {"CO_DIMI", 170.0}});
  company->post();
  RatingSettings s = readRatingSettings(*company);
  EXPECT_EQ(s.commissionBasis, 'P');
  EXPECT_TRUE(s.lockInvoiced);
  EXPECT_TRUE(s.ratePerPound);
  EXPECT_TRUE(s.loginScreen);
  EXPECT_EQ(s.fuelBasis, 'T');
  EXPECT_DOUBLE_EQ(s.valuationRate, 0.75);
  EXPECT_DOUBLE_EQ(s.airTax, 6.25);
  EXPECT_EQ(s.domesticDimFactor, 200);
  EXPECT_EQ(s.internationalDimFactor, 170);

  // A short option string reads blank past its end; "1" is per 100 lb.
  company->edit();
  // The 17-character string: position 17 holds "1", which is not "L", so rates stay per 100 lb.
  // Position 27 lies past the end and reads blank. Position 9 holds 'N', which becomes the
  // commission basis as it stands.
  company->setString("ID", "NNNNNNNNNNNNNNNN1");
  company->post();
  s = readRatingSettings(*company);
  EXPECT_FALSE(s.ratePerPound);
  EXPECT_FALSE(s.loginScreen);
  EXPECT_EQ(s.commissionBasis, 'N');
}

}  // namespace
}  // namespace vantrel::orders
