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
    testing::addOrder(*m_hawb, orderNum, fields);
  }

  bool gotoOrder(const std::string& orderNum) { return m_hawb->findKey({engine::Value(orderNum)}); }

  engine::Cursor* m_hawb = nullptr;
};

}  // namespace vantrel::orders
