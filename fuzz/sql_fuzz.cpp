// libFuzzer target for the SQL subset: parses arbitrary text, plans it
// against fixed table definitions, and runs the SELECTs among the inputs
// on small tables in a memory file system. Malformed text must end in an
// engine Error (a SyntaxError with a position for bad syntax), never in a
// crash. Writes are planned but not run, so the tables stay as they are.
//
// clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src fuzz/sql_fuzz.cpp
//   src/engine/*.cpp (the *_test.cpp files excluded)
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/database.h"
#include "engine/error.h"
#include "engine/memory_file_system.h"
#include "engine/sql.h"
#include "engine/sql_parser.h"
#include "engine/sql_plan.h"

using namespace vantrel::engine;

namespace {

TableDefinition definition(const char* name, const char* fields, std::vector<TagDefinition> tags) {
  TableDefinition def;
  def.name = name;
  def.fields = parseFieldDefinitions(fields);
  def.tags = std::move(tags);
  return def;
}

struct Fixture {
  MemoryFileSystem fs;
  std::unique_ptr<Database> db;
  std::vector<TableDefinition> tables;

  Fixture() {
    fs.createDirectories("/data");
    db = std::make_unique<Database>("/data", fs);
    tables = {definition("HAWB", "ORDER_NUM C10; ORDER_DATE D; CUST_NUM C8; INV_AMT N10,2; PAID L; NOTE C300",
                         {{"ORDER_NUM", "ORDER_NUM"}, {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"}}),
              definition("NOTES", "ORDER_NUM C10; CODE C1; COMMENT C750", {{"ORDER_NUM", "ORDER_NUM;CODE"}})};
    for (const TableDefinition& t : tables) db->createTable(t.name, t);
    auto orders = db->open("HAWB");
    const char* rows[][5] = {{"1001", "06/01/2020", "ACME", "100.5", "T"},
                             {"1002", "", "BETA", "0", ""},
                             {"1003", "12/31/2021", "", "-7.25", "F"}};
    for (auto& r : rows) {
      orders->append();
      orders->setString("ORDER_NUM", r[0]);
      orders->setString("ORDER_DATE", r[1]);
      orders->setString("CUST_NUM", r[2]);
      orders->setString("INV_AMT", r[3]);
      orders->setString("PAID", r[4]);
      orders->setString("NOTE", std::string(280, 'x'));
      orders->post();
    }
    auto notes = db->open("NOTES");
    notes->append();
    notes->setString("ORDER_NUM", "1001");
    notes->setString("CODE", "C");
    notes->setString("COMMENT", std::string(600, 'c'));
    notes->post();
  }

  sql::TableInfo lookup(const sql::TableRef& ref) const {
    std::string name = ref.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const TableDefinition& t : tables)
      if (name == t.name) return sql::TableInfo{t.fields, t.tags, nullptr};
    throw Error(ErrorCode::kNotFound, "no such table");
  }
};

Fixture& fixture() {
  static Fixture* f = new Fixture();
  return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Fixture& f = fixture();
  Params params{"AC%", 2, Date::fromYmd(2020, 6, 1), true, Value()};
  params.set("c", "O'HARA");
  try {
    sql::Statement st = sql::parse(text);
    sql::TableLookup lookup = [&f](const sql::TableRef& ref) { return f.lookup(ref); };
    if (const auto* s = std::get_if<sql::Select>(&st.body)) {
      sql::planSelect(st, *s, params, lookup);
      // INTO would leave files behind: only plain SELECTs run, and only
      // small ones (a cross join of many tables is big, not wrong).
      size_t tables = 0;
      for (const syntax::Token& t : st.tokens) tables += t.isWord("FROM") || t.isWord("JOIN");
      if (!s->into && tables <= 3) {
        std::unique_ptr<Cursor> c = f.db->query(text, params);
        for (c->first(); !c->eof(); c->next())
          for (int i = 0; i < c->fieldCount(); ++i) c->value(i);
      }
    } else if (const auto* d = std::get_if<sql::Delete>(&st.body)) {
      sql::planDelete(st, *d, params, lookup);
    } else if (const auto* u = std::get_if<sql::Update>(&st.body)) {
      sql::planUpdate(st, *u, params, lookup);
    } else {
      const auto& ins = std::get<sql::Insert>(st.body);
      sql::planInsert(ins, params, lookup(ins.table));
    }
  } catch (const SyntaxError& e) {
    if (e.position() > size) std::abort();
  } catch (const Error&) {
  }
  return 0;
}
