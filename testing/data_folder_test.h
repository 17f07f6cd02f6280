// The fixture of the rule and window tests: a fresh data folder with every
// table, a database and the data module on it, a scripted prompt standing
// in for message boxes, and rows written by field name and read back as
// stored (testing/stored_rows.h). A test that ends with an unexpected fault
// message fails. Header-only: the test programs that use it link the data
// module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "testing/stored_rows.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::testing {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    m_db = std::make_unique<engine::Database>(m_dir.path());
    m_data = std::make_unique<db::DataModule>(*m_db, m_prompt);
  }

  void TearDown() override { EXPECT_TRUE(m_prompt.faults().empty()) << m_prompt.faults().front(); }

  void addRow(const char* table, const Fields& fields) {
    auto c = m_db->open(table);
    c->append();
    setFields(*c, fields);
    c->post();
  }

  // The single company record (a new folder starts with a blank one) gets these fields.
  void setCompany(const Fields& fields) {
    auto c = m_db->open("COMPANY");
    c->first();
    if (c->eof())
      c->append();
    else
      c->edit();
    setFields(*c, fields);
    c->post();
  }

  // The row of `table` whose key on `tag` is `key`, read through a cursor of its own; nullptr when none.
  std::unique_ptr<engine::Cursor> stored(const char* table, const char* tag, const std::string& key) {
    return testing::stored(*m_db, table, tag, key);
  }

  // The order as stored, read through a cursor of its own; a missing order fails the test.
  std::unique_ptr<engine::Cursor> storedOrder(const std::string& orderNum) {
    return testing::storedOrder(*m_db, orderNum);
  }

  TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<engine::Database> m_db;
  std::unique_ptr<db::DataModule> m_data;
};

}  // namespace vantrel::testing
