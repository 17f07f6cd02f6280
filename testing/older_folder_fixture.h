// Fixture of the structure update tests: a data folder written by an
// "older version" of the program, and fingerprints of its records that
// survive the conversion. Every table of the conversion list is written
// without tags (an old index file would be foreign anyway), without the
// newest field of its definition and without its first logical field (new
// in this version), and with a field OLD_NOTE that this version dropped.
// Header-only: used by the db, app and vantrelctl tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/maintenance_lists.h"
#include "db/table_definitions.h"
#include "engine/database.h"
#include "engine/error.h"

namespace vantrel::testing {

inline constexpr const char* kDroppedField = "OLD_NOTE";

// The fields of the older shape of a table.
inline std::vector<engine::FieldDefinition> olderFields(const std::string& table) {
  const engine::TableDefinition* def = db::findTableDefinition(table);
  std::vector<engine::FieldDefinition> fields = def->fields;
  if (fields.size() > 3) fields.pop_back();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it->type == engine::FieldType::kLogical && fields.size() > 3) {
      fields.erase(it);
      break;
    }
  }
  fields.push_back({kDroppedField, engine::FieldType::kCharacter, 12, 0});
  return fields;
}

// Fields both shapes have: what must come through the conversion
// unchanged. The ones the update itself sets (the version, the date of
// its backup, the satellite office, the rate-column labels) are left out.
inline std::vector<std::string> sharedFields(const std::string& table) {
  std::vector<std::string> names;
  for (const auto& f : olderFields(table)) {
    const std::string& n = f.name;
    if (n == kDroppedField || n == "LastUpd" || n == "Last_bkup" || n == "Sat" || n.rfind("T_LBL_Z_", 0) == 0)
      continue;
    names.push_back(n);
  }
  return names;
}

// Fields the new shape has and the older one lacks.
inline std::vector<engine::FieldDefinition> newFields(const std::string& table) {
  std::vector<engine::FieldDefinition> added;
  std::vector<engine::FieldDefinition> older = olderFields(table);
  for (const auto& f : db::findTableDefinition(table)->fields) {
    bool there = false;
    for (const auto& o : older) there = there || o.name == f.name;
    if (!there) added.push_back(f);
  }
  return added;
}

inline std::string fieldText(const std::string& field, int width, int i) {
  std::string text = field.substr(0, 3) + std::to_string(i);
  if (static_cast<int>(text.size()) > width) text = std::to_string(i % 10);
  return text;
}

// Fills one record of the older shape: keys the tests look at get real
// values, every other field something that tells the records apart.
inline void fillOlderRecord(engine::Cursor& c, const std::string& table, int i, const std::string& version,
                            int customers) {
  for (int f = 0; f < c.fieldCount(); ++f) {
    const engine::FieldDefinition& field = c.field(f);
    switch (field.type) {
      case engine::FieldType::kCharacter:
        c.setString(field.name, fieldText(field.name, field.width, i));
        break;
      case engine::FieldType::kNumeric: {
        int digits = std::min(6, field.width - (field.decimals > 0 ? field.decimals + 1 : 0));
        int limit = 1;
        for (int d = 0; d < digits; ++d) limit *= 10;
        c.setFloat(field.name, (i * 7) % limit);
        break;
      }
      case engine::FieldType::kDate:
        c.setDate(field.name, engine::Date::fromYmd(2015, 1 + i % 12, 1 + i % 28));
        break;
      case engine::FieldType::kLogical:
        c.setBool(field.name, i % 2 == 0);
        break;
    }
  }
  char number[16];
  std::snprintf(number, sizeof number, "O%05d", i);
  int order = c.fieldIndex("ORDER_NUM");
  if (order >= 0 && c.field(order).type == engine::FieldType::kCharacter) c.setString("ORDER_NUM", number);
  if (table == "CUSTOMER") {
    c.setString("CUST_NUM", "C" + std::to_string(i));
    c.setString("SAT", i % 2 == 0 ? "EAST" + std::to_string(i) : "");
  } else if (c.fieldIndex("CUST_NUM") >= 0) {
    c.setString("CUST_NUM", "C" + std::to_string(i % customers));
  }
  if (c.fieldIndex("SAT") >= 0 && table == "HAWB") c.setString("SAT", "");
  if (table == "COMPANY") c.setString("LASTUPD", version);
  c.setString(kDroppedField, "gone" + std::to_string(i));
}

// Writes the older folder: `orders` orders, `rows` records in every other
// table, one company record holding `version`; a few deleted orders, and
// a foreign index file beside HAWB.
inline void writeOlderFolder(const std::string& dir, int orders, int rows,
                             const std::string& version = "7.30") {
  std::filesystem::create_directories(dir);
  engine::Database db(dir);
  for (const std::string& table : db::conversionList()) {
    db.createTable(table, engine::TableDefinition{table, olderFields(table), {}});
    auto c = db.open(table);
    int n = table == "HAWB" ? orders : table == "COMPANY" ? 1 : rows;
    for (int i = 0; i < n; ++i) {
      c->append();
      fillOlderRecord(*c, table, i, version, rows);
      c->post();
    }
    if (table == "HAWB") {
      for (int i = 0; i < 3; ++i) {
        c->append();
        fillOlderRecord(*c, table, 90000 + i, version, rows);
        c->post();
        c->deleteRecord();
      }
    }
  }
  std::FILE* junk = std::fopen((dir + "/HAWB.CDX").c_str(), "wb");
  std::fputs("an index file of the program that wrote these tables", junk);
  std::fclose(junk);
}

// One text per live record: the shared fields' values.
inline std::multiset<std::string> fingerprints(engine::Cursor& c, const std::vector<std::string>& fields) {
  std::multiset<std::string> out;
  for (c.first(); !c.eof(); c.next()) {
    std::string f;
    for (const std::string& name : fields) f += c.asString(name) + "|";
    out.insert(f);
  }
  return out;
}

using FolderPrints = std::map<std::string, std::multiset<std::string>>;

// Fingerprints of every table of the conversion list the folder holds. An
// index file the engine cannot use is set aside: only the records count.
inline FolderPrints folderPrints(const std::string& dir) {
  engine::Database db(dir);
  FolderPrints prints;
  for (const std::string& table : db::conversionList()) {
    if (!db.tableExists(table)) continue;
    std::unique_ptr<engine::Cursor> c;
    try {
      c = db.open(table);
    } catch (const engine::Error& e) {
      if (e.code() != engine::ErrorCode::kForeignIndex) throw;
      std::filesystem::remove(engine::resolvePath(db.fileSystem(), dir, table + ".CDX"));
      c = db.open(table);
    }
    prints[table] = fingerprints(*c, sharedFields(table));
  }
  return prints;
}

// "" when both hold the same records; else, per table that differs, the
// counts and a record found on one side only.
inline std::string printsDifference(const FolderPrints& expected, const FolderPrints& actual) {
  std::string out;
  std::set<std::string> tables;
  for (const auto& [t, p] : expected) tables.insert(t);
  for (const auto& [t, p] : actual) tables.insert(t);
  for (const std::string& t : tables) {
    auto e = expected.find(t);
    auto a = actual.find(t);
    std::multiset<std::string> none;
    const auto& ep = e == expected.end() ? none : e->second;
    const auto& ap = a == actual.end() ? none : a->second;
    if (ep == ap) continue;
    out +=
        t + ": " + std::to_string(ep.size()) + " records expected, " + std::to_string(ap.size()) + " found";
    for (const std::string& r : ep)
      if (!ap.count(r)) {
        out += "; missing " + r.substr(0, 120);
        break;
      }
    for (const std::string& r : ap)
      if (!ep.count(r)) {
        out += "; unexpected " + r.substr(0, 120);
        break;
      }
    out += "\n";
  }
  return out;
}

}  // namespace vantrel::testing
