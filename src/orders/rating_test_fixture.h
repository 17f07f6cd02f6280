// Shared fixture of the rating tests: the data folder fixture with the
// order cursor Hawb held, and helpers for orders. Tests read results back
// from the tables, as the windows would.
#pragma once

#include <memory>
#include <string>

#include "testing/data_folder_test.h"

namespace vantrel::orders {

using testing::Fields;

class RatingTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
  }

  // Appends an order through the Hawb cursor and leaves it current.
  void addOrder(const std::string& orderNum, const Fields& fields) {
    m_hawb->append();
    m_hawb->setString("ORDER_NUM", orderNum);
    setFields(*m_hawb, fields);
    m_hawb->post();
    ASSERT_TRUE(gotoOrder(orderNum));
  }

  bool gotoOrder(const std::string& orderNum) { return m_hawb->findKey({engine::Value(orderNum)}); }

  // The order as stored, read through a cursor of its own.
  std::unique_ptr<engine::Cursor> storedOrder(const std::string& orderNum) {
    auto c = m_db->open("HAWB");
    c->setIndex("ORDER_NUM");
    EXPECT_TRUE(c->findKey({engine::Value(orderNum)})) << orderNum;
    return c;
  }

  engine::Cursor* m_hawb = nullptr;
};

}  // namespace vantrel::orders
