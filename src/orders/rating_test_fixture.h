// Shared fixture of the rating tests: a real data folder with the data
// module on it, a scripted prompt, and helpers that write rows by field
// name. Tests read results back from the tables, as the windows would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::orders {

using Fields = std::vector<std::pair<std::string, engine::Value>>;

class RatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    m_db = std::make_unique<engine::Database>(m_dir.path());
    m_data = std::make_unique<db::DataModule>(*m_db, m_prompt);
    m_hawb = &m_data->acquire("Hawb", "ORDER_NUM");
  }

  void TearDown() override { EXPECT_TRUE(m_prompt.faults().empty()) << m_prompt.faults().front(); }

  static void setFields(engine::Cursor& c, const Fields& fields) {
    for (const auto& [name, value] : fields) c.setValue(name, value);
  }

  void addRow(const char* table, const Fields& fields) {
    auto c = m_db->open(table);
    c->append();
    setFields(*c, fields);
    c->post();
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

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<engine::Database> m_db;
  std::unique_ptr<db::DataModule> m_data;
  engine::Cursor* m_hawb = nullptr;
};

}  // namespace vantrel::orders
