// Shared fixture of the customer and agent tests: a real data folder with
// the data module on it, a scripted prompt, and rows written by field name.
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

namespace vantrel::parties {

using Fields = std::vector<std::pair<std::string, engine::Value>>;

class PartiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    m_db = std::make_unique<engine::Database>(m_dir.path());
    m_data = std::make_unique<db::DataModule>(*m_db, m_prompt);
  }

  void TearDown() override {
    EXPECT_TRUE(m_prompt.faults().empty()) << m_prompt.faults().front();
    EXPECT_EQ(m_prompt.answersLeft(), 0u);
  }

  void addRow(const char* table, const Fields& fields) {
    auto c = m_db->open(table);
    c->append();
    for (const auto& [name, value] : fields) c->setValue(name, value);
    c->post();
  }

  // The single company record (the data folder starts with a blank one) gets these fields.
  void setCompany(const Fields& fields) {
    auto c = m_db->open("COMPANY");
    c->first();
    if (c->eof()) {
      c->append();
    } else {
      c->edit();
    }
    for (const auto& [name, value] : fields) c->setValue(name, value);
    c->post();
  }

  // The stored record of `table` whose `keyField` is `key`, read by a cursor of its own.
  std::unique_ptr<engine::Cursor> stored(const char* table, const char* tag, const std::string& key) {
    auto c = m_db->open(table);
    c->setIndex(tag);
    if (!c->findKey({engine::Value(key)})) return nullptr;
    return c;
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<engine::Database> m_db;
  std::unique_ptr<db::DataModule> m_data;
};

}  // namespace vantrel::parties
