// Table engine against SQLite, same work, same run, same machine: prints
// each figure and the ratio (SQLite time / our time: above 1 means we are
// faster). ORDERS sets the table size (default 200,000); BENCH_DIR the
// folder to work in (default a fresh folder under /tmp).
//
// Both sides hold the HAWB table with all 222 fields and its 15 index tags.
// SQLite runs with one transaction for the load and synchronous=OFF, its
// fastest honest setting for a bulk load; our engine posts record by record
// as the program does.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "db/table_definitions.h"
#include "engine/database.h"
#include "engine/error.h"
#include "orders/order_text_search.h"

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::engine::Database;
using vantrel::engine::Date;
using vantrel::engine::FieldType;
using vantrel::engine::Value;

// Runs the work once and returns its wall time in seconds, read from the steady clock so that
// changes to the system clock during a run do not skew the figure.
double seconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Returns this process's resident set size in kB, as read from the VmRSS line of
// /proc/self/status. It returns 0 when the file cannot be opened or has no such line, so main only
// ever uses the difference between two readings.
long residentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long kb = 0;
  // Lines that do not start with the literal "VmRSS:" fail the match and the loop reads on; the
  // first line that matches ends the search.
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  if (f) std::fclose(f);
  return kb;
}

void report(const char* what, double ours, double theirs) {
  // The ratio divides SQLite's time by ours. For example, ours 0.5 s against SQLite 1.5 s prints
  // 3.00, meaning our engine took a third of the time.
  std::printf("%-34s ours %9.3f s   sqlite %9.3f s   ratio %6.2f\n", what, ours, theirs, theirs / ours);
}

// One synthetic order: the fields a real order fills, the rest blank.
struct Order {
  std::string orderNum, custNum, status, delName, delCity, awb, invNumc, daNum, puaNum, pikZip, delZip;
  Date orderDate, pikDate, invDate;
  double invAmt;
};

const char* const kCities[] = {"NEW YORK", "CHICAGO", "DALLAS",  "MIAMI",
                               "SEATTLE",  "DENVER",  "ATLANTA", "BOSTON"};
const char* const kNames[] = {"ACME PRECISION PARTS", "BLUE RIVER MEDICAL", "CASCADE ELECTRONICS",
                              "DELTA TRADE SHOWS",    "EAGLE AEROSPACE",    "HARBOR OPTICAL LABS",
                              "O'BRIEN CATERING",     "SUMMIT OUTDOOR GEAR"};
const char* const kStatus[] = {"OE", "DP", "PU", "IT", "DL", "IN"};

// Draws every random value in a fixed order. oursLoad and sqliteLoad each seed their own generator
// with 42 and call this for i = 0, 1, 2…, so both sides store identical orders. Adding, removing
// or reordering an rng() call changes every later order on both sides alike.
Order makeOrder(int i, std::mt19937& rng) {
  Order o;
  // Order numbers are 1000000 + i, so each is unique. main builds its lookup keys with the same
  // formula, which means every key names a stored order.
  o.orderNum = std::to_string(1000000 + i);
  o.custNum = "C" + std::to_string(1000 + rng() % 2000);
  o.status = kStatus[rng() % 6];
  o.delName = std::string(kNames[rng() % 8]) + " " + std::to_string(rng() % 100);
  o.delCity = kCities[rng() % 8];
  // Only every fourth order gets an air waybill number; the rest leave AIR_AWBNUM blank.
  o.awb = i % 4 == 0 ? "016-" + std::to_string(55000000 + i / 4) : "";
  // Only orders with status IN (one of the six statuses) get an invoice number and, below, an
  // invoice date.
  o.invNumc = o.status == "IN" ? std::to_string(400000 + i) : "";
  o.daNum = "AG" + std::to_string(rng() % 300);
  o.puaNum = "AG" + std::to_string(rng() % 300);
  o.pikZip = std::to_string(10000 + rng() % 89999);
  o.delZip = std::to_string(10000 + rng() % 89999);
  // The base date moves one day every 500 orders, plus 0 to 29 random days. At i = 200,000, for
  // example, 200000 * 2000 / 1000000 = 400 days, so the default run reaches into 2021 and the 2020
  // range sum below covers only part of the table.
  o.orderDate = Date::fromYmd(2020, 1, 1).addDays(i * 2000 / 1000000 + rng() % 30);
  o.pikDate = o.orderDate.addDays(rng() % 3);
  o.invDate = o.status == "IN" ? o.orderDate.addDays(10) : Date();
  // Amounts run from 20.00 to 2019.99 in steps of one cent.
  o.invAmt = 20.0 + (rng() % 200000) / 100.0;
  return o;
}

struct Run {
  int orders;
  std::string dir;
  std::vector<std::string> keys;  // order numbers to look up, in random order
};

// ---- our engine ----

void oursLoad(const Run& run) {
  // Creates HAWB from the program's own definition, with all its fields and tags, then appends and
  // posts one record at a time. Fields that are not set here stay blank.
  Database db(run.dir);
  const auto* def = vantrel::db::findTableDefinition("HAWB");
  db.createTable("HAWB", *def);
  auto t = db.open("HAWB");
  std::mt19937 rng(42);
  for (int i = 0; i < run.orders; ++i) {
    Order o = makeOrder(i, rng);
    t->append();
    t->setString("ORDER_NUM", o.orderNum);
    t->setDate("ORDER_DATE", o.orderDate);
    t->setString("CUST_NUM", o.custNum);
    t->setString("STATUS", o.status);
    t->setString("DEL_NAME", o.delName);
    t->setString("DEL_CITY", o.delCity);
    t->setString("AIR_AWBNUM", o.awb);
    t->setString("INV_NUMC", o.invNumc);
    t->setDate("INV_DATE", o.invDate);
    t->setString("DA_NUM", o.daNum);
    t->setString("PUA_NUM", o.puaNum);
    t->setString("PIK_ZIP", o.pikZip);
    t->setString("DEL_ZIP", o.delZip);
    t->setDate("PIK_DATE", o.pikDate);
    t->setFloat("INV_AMT", o.invAmt);
    t->setString("CONTENTS", "MACHINE PARTS");
    t->post();
  }
}

// ---- SQLite ----

void check(int rc, sqlite3* db, const char* what) {
  // SQLITE_DONE and SQLITE_ROW count as success so that step results can pass through here too.
  // Any other code prints SQLite's message and exits the process with status 2, without closing
  // handles.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(2);
  }
}

void exec(sqlite3* db, const std::string& sql) {
  check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// Numeric fields map to REAL and logical fields to INTEGER; every other type, dates included, maps
// to TEXT. Dates are therefore bound as DTOS strings.
std::string sqliteType(FieldType t) {
  switch (t) {
    case FieldType::kNumeric:
      return "REAL";
    case FieldType::kLogical:
      return "INTEGER";
    default:
      return "TEXT";
  }
}

// Opens the same peer.sqlite file on every call, so main's later opens see the table that
// sqliteLoad wrote. Each open turns synchronous off and WAL on.
sqlite3* sqliteOpen(const Run& run) {
  sqlite3* db = nullptr;
  check(sqlite3_open((run.dir + "/peer.sqlite").c_str(), &db), db, "open");
  exec(db, "PRAGMA synchronous=OFF");
  exec(db, "PRAGMA journal_mode=WAL");
  return db;
}

// One entry per engine tag, written as the column list of a SQLite index; UPPER(DEL_CITY) is an
// expression index. The find-nearest and jump queries order by CUST_NUM, ORDER_DATE so that they
// can walk the third index.
const char* const kSqliteIndexes[] = {"ORDER_NUM",
                                      "AIR_AWBNUM",
                                      "CUST_NUM, ORDER_DATE",
                                      "INV_NUMC, CUST_NUM",
                                      "CCN, CUST_NUM",
                                      "STATUS, PIK_DATE",
                                      "ORDER_DATE, CUST_NUM",
                                      "INV_DATE, INV_NUMC",
                                      "DA_NUM",
                                      "PUA_NUM",
                                      "DEL_NAME",
                                      "UPPER(DEL_CITY)",
                                      "LINK",
                                      "PIK_ZIP",
                                      "DEL_ZIP"};

// Indexes are named ix0 to ix14 and are created before the load, so SQLite maintains them during
// the inserts, as our engine maintains its tags.
void sqliteIndexes(sqlite3* db) {
  int n = 0;
  for (const char* cols : kSqliteIndexes)
    exec(db, "CREATE INDEX ix" + std::to_string(n++) + " ON HAWB(" + cols + ")");
}

// Fields are filled as text of their fixed width, as the DBF holds them,
// so both sides store the same amount of data per order.
void sqliteLoad(const Run& run) {
  sqlite3* db = sqliteOpen(run);
  const auto* def = vantrel::db::findTableDefinition("HAWB");
  std::string create = "CREATE TABLE HAWB(";
  for (size_t i = 0; i < def->fields.size(); ++i)
    create += (i ? ", " : "") + def->fields[i].name + " " + sqliteType(def->fields[i].type);
  exec(db, create + ")");
  sqliteIndexes(db);
  std::string insert =
      "INSERT INTO HAWB(ORDER_NUM, ORDER_DATE, CUST_NUM, STATUS, DEL_NAME, DEL_CITY, AIR_AWBNUM, "
      "INV_NUMC, INV_DATE, DA_NUM, PUA_NUM, PIK_ZIP, DEL_ZIP, PIK_DATE, INV_AMT, CONTENTS, NOTETEXT) "
      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
  sqlite3_stmt* st;
  check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");
  // The whole load runs as one transaction, committed after the last row.
  exec(db, "BEGIN");
  std::mt19937 rng(42);
  // NOTETEXT gets 750 spaces, filled as blank text of that width.
  std::string blankNote(750, ' ');
  for (int i = 0; i < run.orders; ++i) {
    Order o = makeOrder(i, rng);
    std::string d1 = o.orderDate.toDtos(), d2 = o.invDate.toDtos(), d3 = o.pikDate.toDtos();
    // The order of this array must match the first 14 columns of the INSERT, because k numbers the
    // placeholders from 1. INV_AMT, CONTENTS and NOTETEXT follow as placeholders 15 to 17.
    const std::string* texts[] = {&o.orderNum, &d1, &o.custNum, &o.status, &o.delName, &o.delCity, &o.awb,
                                  &o.invNumc,  &d2, &o.daNum,   &o.puaNum, &o.pikZip,  &o.delZip,  &d3};
    int k = 1;
    // SQLITE_TRANSIENT makes SQLite copy these strings, which belong to this iteration. The two
    // SQLITE_STATIC binds below point at a literal and at blankNote, both of which outlive the
    // step.
    for (const std::string* s : texts) sqlite3_bind_text(st, k++, s->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, k++, o.invAmt);
    sqlite3_bind_text(st, k++, "MACHINE PARTS", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, k++, blankNote.c_str(), -1, SQLITE_STATIC);
    check(sqlite3_step(st), db, "insert");
    // Reset lets the statement run again; the bindings stay until the next iteration overwrites
    // them.
    sqlite3_reset(st);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Steps through every row so the query runs to completion, and returns the number of rows. The
// first result other than SQLITE_ROW ends the loop, so an error returns the count reached so far.
// With no params, nothing is bound.
int sqliteCount(sqlite3* db, const std::string& sql, const std::vector<std::string>& params = {}) {
  sqlite3_stmt* st;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, sql.c_str());
  int k = 1;
  for (const auto& p : params) sqlite3_bind_text(st, k++, p.c_str(), -1, SQLITE_TRANSIENT);
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++rows;
  sqlite3_finalize(st);
  return rows;
}

}  // namespace

int main() {
  Run run;
  // atoi gives 0 for text that is not a number.
  run.orders = std::getenv("ORDERS") ? std::atoi(std::getenv("ORDERS")) : 200000;
  run.dir = std::getenv("BENCH_DIR") ? std::getenv("BENCH_DIR") : "/tmp/vantrel-bench";
  std::filesystem::remove_all(run.dir);
  std::filesystem::create_directories(run.dir);
  // Seeded separately from the load's 42. Keys are 1000000 + rng() % orders, so each one exists;
  // some repeat.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) run.keys.push_back(std::to_string(1000000 + rng() % run.orders));

  std::printf("HAWB with 222 fields and 15 tags, %d orders, in %s\n\n", run.orders, run.dir.c_str());
  try {
    // C++ leaves the evaluation order of the two arguments unspecified. Each load writes its own
    // files, so neither depends on the other.
    report("append", seconds([&] { oursLoad(run); }), seconds([&] { sqliteLoad(run); }));

    Database db(run.dir);
    sqlite3* peer = sqliteOpen(run);
    auto t = db.open("HAWB");

    t->setIndex("ORDER_NUM");
    int found = 0, peerFound = 0;
    double ours = seconds([&] {
      // Counts the keys found through the ORDER_NUM tag; the total is printed at the end next to
      // SQLite's count.
      for (const auto& k : run.keys) found += t->findKey({Value(k)}) ? 1 : 0;
    });
    sqlite3_stmt* st;
    sqlite3_prepare_v2(peer, "SELECT ORDER_NUM, CUST_NUM FROM HAWB WHERE ORDER_NUM = ?", -1, &st, nullptr);
    double theirs = seconds([&] {
      for (const auto& k : run.keys) {
        sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) ++peerFound;
        sqlite3_reset(st);
      }
    });
    sqlite3_finalize(st);
    report("find key (20,000 random)", ours, theirs);

    t->setIndex("CUST_NUM");
    ours = seconds([&] {
      // Customer keys cycle through C1000 to C2999, the same range that makeOrder assigns.
      for (int i = 0; i < 20000; ++i) t->findNearest({Value("C" + std::to_string(1000 + i % 2000))});
    });
    sqlite3_prepare_v2(peer,
                       "SELECT ORDER_NUM FROM HAWB WHERE CUST_NUM >= ? ORDER BY CUST_NUM, ORDER_DATE LIMIT 1",
                       -1, &st, nullptr);
    theirs = seconds([&] {
      for (int i = 0; i < 20000; ++i) {
        std::string k = "C" + std::to_string(1000 + i % 2000);
        sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    });
    sqlite3_finalize(st);
    report("find nearest (20,000)", ours, theirs);

    // The scroll bar's thumb dropped about the middle of the customer order:
    // a descent of the tag for us, an index walk to the offset for SQLite.
    constexpr int kJumps = 100;
    // Fractions run from 0.45 at i = 0 to 0.549 at i = 99.
    auto jumpFraction = [](int i) { return 0.45 + 0.1 * i / kJumps; };
    ours = seconds([&] {
      for (int i = 0; i < kJumps; ++i) t->gotoFraction(jumpFraction(i));
    });
    sqlite3_prepare_v2(peer, "SELECT ORDER_NUM FROM HAWB ORDER BY CUST_NUM, ORDER_DATE LIMIT 1 OFFSET ?", -1,
                       &st, nullptr);
    theirs = seconds([&] {
      for (int i = 0; i < kJumps; ++i) {
        // The offset is the fraction of the last row's position, truncated. With 200,000 orders
        // and i = 50, 0.5 * 199999 = 99999.5, which gives offset 99999.
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(jumpFraction(i) * (run.orders - 1)));
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    });
    sqlite3_finalize(st);
    report("jump to the middle (100)", ours, theirs);
    std::printf("  one jump: ours %.1f us\n", ours / kJumps * 1e6);

    t->setIndex("ORDER_DATE");
    double sum = 0;
    ours = seconds([&] {
      // Summing INV_AMT uses every row, so the walk is real work, and the sum is printed as the
      // checksum. The SQLite side counts the rows of the same ordering.
      for (t->first(); !t->eof(); t->next()) sum += t->asFloat("INV_AMT");
    });
    theirs = seconds(
        [&] { sqliteCount(peer, "SELECT ORDER_NUM, INV_AMT FROM HAWB ORDER BY ORDER_DATE, CUST_NUM"); });
    report("ordered scan by ORDER_DATE", ours, theirs);

    // A year of orders summed through the ORDER_DATE tag, as a report asks.
    double yearSum = 0;
    // Our side writes its dates as M/D/YYYY literals. SQLite compares DTOS text, which sorts by
    // date because it reads year, month, then day. Both sums are printed afterwards so they can be
    // compared.
    ours = seconds([&] {
      auto rows = db.query(
          "SELECT SUM(INV_AMT) AS TOTAL FROM HAWB WHERE ORDER_DATE >= '1/1/2020' AND "
          "ORDER_DATE <= '12/31/2020'");
      yearSum = rows->asFloat("TOTAL");
    });
    double peerYearSum = 0;
    theirs = seconds([&] {
      sqlite3_stmt* q;
      check(sqlite3_prepare_v2(peer,
                               "SELECT SUM(INV_AMT) FROM HAWB WHERE ORDER_DATE >= '20200101' AND "
                               "ORDER_DATE <= '20201231'",
                               -1, &q, nullptr),
            peer, "date range");
      if (sqlite3_step(q) == SQLITE_ROW) peerYearSum = sqlite3_column_double(q, 0);
      sqlite3_finalize(q);
    });
    report("sum over a date range (SQL)", ours, theirs);
    std::printf("  date range sum %.2f (sqlite %.2f)\n", yearSum, peerYearSum);

    // With no tag set, the filter is applied, the visible records are counted and the filter is
    // cleared, all inside the timed work.
    t->setIndex("");
    uint64_t visible = 0;
    ours = seconds([&] {
      t->setFilter("STATUS = 'DL' AND INV_AMT > 1000");
      visible = t->recordCount();
      t->clearFilter();
    });
    theirs = seconds(
        [&] { sqliteCount(peer, "SELECT ORDER_NUM FROM HAWB WHERE STATUS = 'DL' AND INV_AMT > 1000"); });
    report("full scan with a filter", ours, theirs);
    // Releases the cursor before the SQL queries and before the exclusive open below.
    t.reset();

    // The order search window's text search: 25 columns, UPPER(..) LIKE '%x%'.
    auto search = vantrel::orders::buildOrderTextSearch("optical labs 4", "");
    uint64_t hits = 0;
    ours = seconds([&] {
      auto rows = db.query(search.sql, search.params);
      hits = rows->recordCount();
    });
    int peerHits = 0;
    theirs = seconds([&] {
      sqlite3_stmt* q;
      check(sqlite3_prepare_v2(peer, search.sql.c_str(), -1, &q, nullptr), peer, "text search");
      const std::string& pattern = search.params.named.at("pattern").text();
      sqlite3_bind_text(q, sqlite3_bind_parameter_index(q, ":pattern"), pattern.c_str(), -1,
                        SQLITE_TRANSIENT);
      while (sqlite3_step(q) == SQLITE_ROW) ++peerHits;
      sqlite3_finalize(q);
    });
    report("order text search (SQL)", ours, theirs);
    std::printf("  text search found %llu rows (sqlite %d)\n", static_cast<unsigned long long>(hits),
                peerHits);

    ours = seconds([&] {
      vantrel::engine::OpenOptions exclusive;
      exclusive.exclusive = true;
      // The exclusive cursor is a temporary, so it closes at the end of this statement, after the
      // tags have been rebuilt from the table definition.
      db.open("HAWB", exclusive)->reindex(vantrel::db::findTableDefinition("HAWB")->tags);
    });
    // REINDEX on a table name rebuilds every index of that table.
    theirs = seconds([&] { exec(peer, "REINDEX HAWB"); });
    report("reindex (15 tags)", ours, theirs);
    sqlite3_close(peer);

    // Memory each side adds to open the table and stand on its first order.
    long before = residentKb();
    auto reopened = db.open("HAWB");
    reopened->setIndex("ORDER_NUM");
    reopened->first();
    const long oursKb = residentKb() - before;
    before = residentKb();
    sqlite3* again = sqliteOpen(run);
    sqliteCount(again, "SELECT * FROM HAWB ORDER BY ORDER_NUM LIMIT 1");
    const long theirsKb = residentKb() - before;
    sqlite3_close(again);
    std::printf(
        "\nresident memory added by opening and positioning: ours %ld kB, sqlite %ld kB, ratio %.2f\n",
        oursKb, theirsKb, static_cast<double>(std::max(theirsKb, 1L)) / std::max(oursKb, 1L));
    // Prints the counts and the checksum so the results of the timed work can be checked against
    // SQLite's.
    std::printf("found %d/%d keys (sqlite %d), %llu filtered, checksum %.2f\n", found, int(run.keys.size()),
                peerFound, static_cast<unsigned long long>(visible), sum);
  } catch (const vantrel::engine::Error& e) {
    // Engine errors end the run with status 2, the same status that check uses for SQLite
    // failures.
    std::fprintf(stderr, "engine error: %s\n", e.what());
    return 2;
  }
  return 0;
}
