// The batch recalculation over the orders of the Hawb cursor's view.
#include "orders/batch_recalc.h"

#include "orders/rating_fixture.h"
#include "testing/holding_process.h"

namespace vantrel::orders {
namespace {

using engine::Value;

class BatchRecalcTest : public RatingTest {
 protected:
  // Five manual orders B1..B5 whose total is still 0.
  void addOrders() {
    // WRATE_AF runs 10, 20, 30, 40, 50, and odd i gives customer ODD, so B1, B3 and B5 are ODD.
    for (int i = 1; i <= 5; ++i)
      addOrder("B" + std::to_string(i), {{"WRATE_AF", 10.0 * i}, {"CUST_NUM", i % 2 ? "ODD" : "EVEN"}});
  }
  // The stored INV_AMT; 0 means the order was not recalculated.
  double total(const std::string& orderNum) { return storedOrder(orderNum)->asFloat("INV_AMT"); }
};

TEST_F(BatchRecalcTest, RunsOverEveryOrderWithProgressAndGoesBackToTheFirst) {
  addOrders();
  ProfitRecalc recalc(*m_data, {});
  std::vector<std::string> seen;
  // The callback checks that total stays 5 and that done counts 1 to 5 in step with the orders
  // seen.
  BatchResult result = recalcAllOrders(recalc, [&](const BatchProgress& p) {
    EXPECT_EQ(p.total, 5u);
    EXPECT_EQ(p.done, seen.size() + 1);
    seen.push_back(p.orderNum);
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"B1", "B2", "B3", "B4", "B5"}));
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.processed, 5u);
  EXPECT_TRUE(result.issues.empty());
  EXPECT_EQ(result.summary(), "DONE CALCULATING");
  for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(total("B" + std::to_string(i)), 10.0 * i);
  // Totals equal each WRATE_AF, and the cursor is back on B1.
  EXPECT_EQ(m_hawb->asString("ORDER_NUM"), "B1");
}

TEST_F(BatchRecalcTest, StoppingNamesTheNextOrderOrTheLastOne) {
  struct Case {
    uint64_t stopAfter;
    const char* stoppedAt;
    int recalculated;
  } cases[] = {{2, "B3", 2}, {1, "B2", 1}, {5, "B5", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stoppedAt);
    // Deletes the previous case's orders so each case starts from five fresh ones.
    m_hawb->first();
    while (m_hawb->hasRecord() && !m_hawb->eof()) m_hawb->deleteRecord();
    addOrders();
    ProfitRecalc recalc(*m_data, {});
    BatchResult result =
        recalcAllOrders(recalc, [&](const BatchProgress& p) { return p.done < c.stopAfter; });
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(result.stoppedAt, c.stoppedAt);
    EXPECT_EQ(result.summary(),
              std::string("*** CALCULATING INTERRUPTED BY USER ***\nSTOPPED AT ORDER# ") + c.stoppedAt);
    // Only the first `recalculated` orders have a nonzero total.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(total("B" + std::to_string(i)) != 0, i <= c.recalculated) << i;
  }
}

TEST_F(BatchRecalcTest, FollowsTheViewAndKeepsOtherInvoicedOrdersProtected) {
  addOrders();
  // B1 and B3 become invoiced.
  for (const char* orderNum : {"B1", "B3"}) {
    ASSERT_TRUE(gotoOrder(orderNum));
    m_hawb->edit();
    m_hawb->setString("INV_NUMC", "INV");
    m_hawb->post();
  }
  ProfitRecalc recalc(*m_data, {.lockInvoiced = true});
  // lockInvoiced protects invoiced orders; the confirmation covers B3 alone and does not reach B1.
  recalc.confirmInvoicedRecalc("B3");
  // The ODD filter leaves B1, B3 and B5, so the view total is 3.
  m_hawb->setFilter("CUST_NUM = ?", {Value("ODD")});
  uint64_t total = 0;
  BatchResult result = recalcAllOrders(recalc, [&](const BatchProgress& p) {
    total = p.total;
    return true;
  });
  m_hawb->clearFilter();
  EXPECT_EQ(total, 3u);
  EXPECT_EQ(result.processed, 3u);
  EXPECT_DOUBLE_EQ(this->total("B1"), 0.0);   // invoiced, not confirmed
  EXPECT_DOUBLE_EQ(this->total("B3"), 30.0);  // confirmed for itself
  EXPECT_DOUBLE_EQ(this->total("B5"), 50.0);
  EXPECT_DOUBLE_EQ(this->total("B2"), 0.0);  // outside the view
}

TEST_F(BatchRecalcTest, GoesOnPastOrdersItCannotRecalculateAndReportsThem) {
  addRow("RATES", {{"DESC", "EACH"}, {"RBASED_ON", "FP"}, {"RATE", 1.0}});
  // A1 is plain. A2 draws a service-level notice but is still recalculated. A3's 99999 x 99999
  // does not fit its field. A4 is held by another process. A5 is plain.
  addOrder("A1", {{"WRATE_AF", 1.0}});
  addOrder("A2", {{"RTYPE_AF", "C"}, {"SCALE_AF", "Z1"}, {"RATE_AF", 1.0}, {"CRG_WEIGHT", 100.0}});
  addOrder("A3", {{"RTYPE_AF", "R"}, {"RDESC_AF", "EACH"}, {"RATE_AF", 99999.0}, {"CNF_PIECES", 99999.0}});
  addOrder("A4", {{"WRATE_AF", 4.0}});
  addOrder("A5", {{"WRATE_AF", 5.0}});
  // Another process holds the A4 record of the HAWB table, so the batch's edit there is refused.
  testing::HoldingProcess holder({.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "A4"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  ProfitRecalc recalc(*m_data, {});
  std::vector<bool> recalculated;
  BatchResult result = recalcAllOrders(recalc, [&](const BatchProgress& p) {
    recalculated.push_back(p.recalculated);
    return true;
  });
  // Released only after the batch has tried A4.
  holder.release();
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.processed, 5u);
  EXPECT_EQ(recalculated, (std::vector<bool>{true, true, false, false, true}));
  ASSERT_EQ(result.issues.size(), 3u);
  EXPECT_EQ(result.issues[0].orderNum, "A2");
  EXPECT_EQ(result.issues[0].text, "Order# A2 Service Request Level Required to Compute Rate.");
  EXPECT_FALSE(result.issues[0].failed);
  EXPECT_EQ(result.issues[1].orderNum, "A3");
  EXPECT_NE(result.issues[1].text.find("does not fit"), std::string::npos) << result.issues[1].text;
  EXPECT_TRUE(result.issues[1].failed);
  EXPECT_EQ(result.issues[2].orderNum, "A4");
  EXPECT_EQ(result.issues[2].text, kRecalcEditRefused);
  EXPECT_TRUE(result.issues[2].failed);
  EXPECT_DOUBLE_EQ(total("A1"), 1.0);
  EXPECT_DOUBLE_EQ(total("A4"), 0.0);
  EXPECT_DOUBLE_EQ(total("A5"), 5.0);
  // Problems are only collected; the batch shows the user nothing during the run.
  EXPECT_TRUE(m_prompt.records().empty());
}

}  // namespace
}  // namespace vantrel::orders
