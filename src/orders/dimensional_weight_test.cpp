// Dimension lines, the extra dimension rows of an order and the weight
// they give.
#include "orders/dimensional_weight.h"

#include "engine/error.h"
#include "orders/rating_fixture.h"

namespace vantrel::orders {
namespace {

using engine::Value;

// Tests the dimension line helpers on literal cases and the order path on a fixture folder. The
// first two tests cover splitting, joining, cubic inches, the factor fallback and the error text
// for a bad part. The fixture test seeds two orders and their DIMS rows, settles the extra rows of
// one order and saves the dialog's lines onto it.
TEST(DimensionLines, SplitAndJoinTheFourThreeCharacterParts) {
  struct Case {
    const char* text;
    DimensionParts parts;
  } cases[] = {
      {"2  20 20 20 ", {"2", "20", "20", "20"}},
      {"  1 10100999", {"1", "10", "100", "999"}},
      {"", {"0", "0", "0", "0"}},
      {"5     7", {"5", "0", "7", "0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitDimensionLine(c.text), c.parts) << "'" << c.text << "'";
  EXPECT_EQ(joinDimensionLine({"2", "20", "20", "20"}), "2  20 20 20 ");
  // "1234" is cut to "123", and an empty part pads to three blanks.
  EXPECT_EQ(joinDimensionLine({"1234", "", "7", "0"}), "123   7  0  ");
}

TEST(DimensionLines, CubicInchesAndTheWeightTheyGive) {
  EXPECT_EQ(lineCubicInches({"2", "20", "20", "20"}), 16000);
  EXPECT_EQ(lineCubicInches({"0", "20", "20", "20"}), 0);
  DimensionTotals t = dimensionTotals(16000, 194);
  EXPECT_EQ(t.dimWeight, 82);  // 82.47: the remainder is dropped
  EXPECT_NEAR(t.cubicFeet, 9.259, 0.001);
  EXPECT_NEAR(t.cubicMeters, 0.2622, 0.0001);
  EXPECT_EQ(dimensionTotals(16000, 0).dimWeight, 82);  // no factor: the domestic 194
  // 16000 / 166 = 96.38, cut to 96.
  EXPECT_EQ(dimensionTotals(16000, 166).dimWeight, 96);
  try {
    // "2O" holds a letter O, so the length part is rejected and named in the message.
    lineCubicInches({"2", "2O", "20", "20"});
    ADD_FAILURE() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(e.code(), engine::ErrorCode::kTypeMismatch);
    EXPECT_NE(std::string(e.what()).find("'2O'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("length"), std::string::npos) << e.what();
  }
}

class DimensionsTest : public RatingTest {};

TEST_F(DimensionsTest, ExtraRowsAndTheDialogsOkOnTheOrder) {
  addOrder("D2", {});
  addOrder("D1", {{"CNF_WEIGHT", 50.0}});
  auto& dims = m_data->acquire("tblDims");
  for (auto [pcs, total] : {std::pair{2, 0}, std::pair{1, 999}}) {
    dims.append();
    testing::setFields(dims, {{"ORDER_NUM", "D1"},
                              {"PCS", double(pcs)},
                              {"LENGTH", 10.0},
                              {"WIDTH", 10.0},
                              {"HEIGHT", 10.0},
                              {"TOTAL", double(total)}});
    dims.post();
  }
  // The expected 3000 below holds only if this D2 row (9 x 9 x 9 x 9 = 6561) is not visited, so
  // the tblDims cursor must show only the current order's rows.
  addRow("DIMS", {{"ORDER_NUM", "D2"}, {"PCS", 9.0}, {"LENGTH", 9.0}, {"WIDTH", 9.0}, {"HEIGHT", 9.0}});
  ASSERT_TRUE(gotoOrder("D1"));
  EXPECT_EQ(extraDimensionsTotal(dims), 999);  // the totals as stored
  int64_t extra = settleExtraDimensions(dims);
  // 2 x 1000 + 1 x 1000 = 3000.
  EXPECT_EQ(extra, 3000);
  for (dims.first(); !dims.eof(); dims.next())
    EXPECT_EQ(dims.asInteger("TOTAL"), dims.asInteger("PCS") * 1000);
  m_data->release("tblDims");

  std::array<DimensionParts, kDimensionLines> lines;
  lines.fill({"0", "0", "0", "0"});
  lines[0] = {"2", "20", "20", "20"};
  saveDimensions(*m_hawb, lines, extra, 194);
  auto stored = storedOrder("D1");
  // The read-back value lacks the trailing blank joinDimensionLine wrote, so the stored text is
  // read without trailing blanks.
  EXPECT_EQ(stored->asString("DIM_1"), "2  20 20 20");
  EXPECT_EQ(stored->asString("DIM_2"), "0  0  0  0");
  EXPECT_DOUBLE_EQ(stored->asFloat("DIM_CUINCH"), 19000);
  // 16000 + 3000 = 19000, and 19000 / 194 = 97.9, cut to 97.
  EXPECT_DOUBLE_EQ(stored->asFloat("DIM_WEIGHT"), 97);
  // The stored fields hold fewer decimals: 19000 cubic inches is 10.995 cubic feet, read back as
  // 11.0, and 0.311 cubic metres, read back as 0.3.
  EXPECT_DOUBLE_EQ(stored->asFloat("DIM_CUFT"), 11.0);
  EXPECT_DOUBLE_EQ(stored->asFloat("DIM_CUM"), 0.3);
  // saveDimensions opened the edit from browse and posted it, so the cursor is back in browse.
  EXPECT_EQ(m_hawb->state(), engine::CursorState::kBrowse);
}

}  // namespace
}  // namespace vantrel::orders
