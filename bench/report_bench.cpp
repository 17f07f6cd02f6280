// Report engine over a large order table: how long until the first preview
// page is ready, and how long the whole listing takes as a PDF file, for a
// listing grouped by customer with group sums (the CUST_NUM tag gives the
// order, rows stream) and the same listing grouped by delivery state (no
// tag: the sort pass). Prints each figure and the peak memory, which shows
// that rows are never all held at once. ORDERS sets the table size
// (default 200,000); BENCH_DIR the folder to work in (default a fresh
// folder under /tmp).
//
// The order table has the listing's fields of HAWB with their real types
// and widths, and the HAWB tags it needs; customers come from a linked
// CUSTOMER table of 2,000 records.
#include <sys/resource.h>

#include <QGuiApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "documents/report_definition.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "engine/database.h"

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::engine::Database;
using vantrel::engine::Date;
namespace documents = vantrel::documents;

struct Timing {
  double wall = 0;
  double cpu = 0;  // this process only: the machine may be busy with others
};

Timing timed(const std::function<void()>& work) {
  auto start = Clock::now();
  std::clock_t cpu = std::clock();
  work();
  return {std::chrono::duration<double>(Clock::now() - start).count(),
          double(std::clock() - cpu) / CLOCKS_PER_SEC};
}

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

const char* const kStates[] = {"NY", "NJ", "PA", "MA", "VA", "GA", "FL", "IL", "MI", "OH",
                               "MN", "MO", "TX", "CO", "AZ", "UT", "NV", "CA", "OR", "WA"};

void buildTables(const std::string& folder, int orders) {
  Database db(folder);
  vantrel::engine::TableDefinition customer;
  customer.fields = vantrel::engine::parseFieldDefinitions("Cust_Num C8; Name C60; City_St C60; State C2");
  customer.tags = {{"CUST_NUM", "CUST_NUM"}};
  db.createTable("CUSTOMER", customer);
  vantrel::engine::TableDefinition hawb;
  hawb.fields = vantrel::engine::parseFieldDefinitions(
      "Order_Num C10; Order_Date D; Cust_Num C8; Del_Name C60; Del_City C60; Del_State C2; Cnf_Pieces N5,0;"
      "Crg_Weight N11,2; Inv_Amt N13,2");
  hawb.tags = {{"ORDER_NUM", "ORDER_NUM"}, {"CUST_NUM", "CUST_NUM;DTOS(ORDER_DATE)"}};
  db.createTable("HAWB", hawb);

  std::mt19937 rng(7);
  auto c = db.open("CUSTOMER");
  for (int i = 0; i < 2000; ++i) {
    c->append();
    char number[16];
    std::snprintf(number, sizeof number, "C%05d", i + 1);
    c->setString("CUST_NUM", number);
    c->setString("NAME", "CUSTOMER NUMBER " + std::to_string(i + 1) + " INC");
    c->setString("CITY_ST", "SPRINGFIELD");
    c->setString("STATE", kStates[i % 20]);
    c->post();
  }
  auto h = db.open("HAWB");
  Date start = Date::fromYmd(2025, 1, 1);
  for (int i = 0; i < orders; ++i) {
    h->append();
    char number[16];
    std::snprintf(number, sizeof number, "C%05d", int(rng() % 2000) + 1);
    h->setString("ORDER_NUM", std::to_string(100001 + i));
    h->setDate("ORDER_DATE", start.addDays(int64_t(rng() % 700)));
    h->setString("CUST_NUM", number);
    h->setString("DEL_NAME", "CONSIGNEE " + std::to_string(rng() % 5000));
    h->setString("DEL_CITY", "CITY " + std::to_string(rng() % 300));
    h->setString("DEL_STATE", kStates[rng() % 20]);
    h->setInteger("CNF_PIECES", int64_t(rng() % 20) + 1);
    h->setFloat("CRG_WEIGHT", double(rng() % 200000) / 100.0);
    h->setFloat("INV_AMT", double(rng() % 500000) / 100.0);
    h->post();
  }
}

// A listing of every order, grouped by `group`, with group and report sums.
std::string listing(const std::string& group) {
  return R"(
title "Orders"
page letter portrait
margins 0.5in
font "DejaVu Sans" 8
table Hawb HAWB
table Customer CUSTOMER link {Hawb.CUST_NUM} = {Customer.CUST_NUM}
group )" +
         group + R"(
section PH height=0.6in
  text 0in 0in 7.5in 0.3in bold size=12 center : "Orders"
  field 6in 0.3in 1.5in 0.2in right : "Page " + ToText(PageNumber, 0)
section GH1 height=0.25in repeat
  field 0in 0.03in 7.5in 0.2in bold : )" +
         group + R"( + "  " + {Customer.NAME}
section D height=0.17in
  field 0in 0in 0.8in 0.17in : {Hawb.ORDER_NUM}
  field 0.8in 0in 0.8in 0.17in : {Hawb.ORDER_DATE}
  field 1.6in 0in 2.4in 0.17in : {Hawb.DEL_NAME}
  field 4in 0in 1.4in 0.17in : Trim({Hawb.DEL_CITY}) + ", " + {Hawb.DEL_STATE}
  field 5.4in 0in 0.5in 0.17in right : {Hawb.CNF_PIECES}
  field 5.9in 0in 0.8in 0.17in right : {Hawb.CRG_WEIGHT}
  field 6.7in 0in 0.8in 0.17in right format="#,##0.00" : {Hawb.INV_AMT}
section GF1 height=0.3in
  field 4in 0.03in 1.9in 0.2in bold right : ToText(Count({Hawb.ORDER_NUM}), 0) + " orders"
  field 5.9in 0.03in 0.8in 0.2in bold right : ToText(Sum({Hawb.CRG_WEIGHT}), 2)
  field 6.7in 0.03in 0.8in 0.2in bold right : ToText(Sum({Hawb.INV_AMT}), 2)
section RF height=0.3in
  field 5.9in 0.03in 1.6in 0.2in bold right : "Total " + ToText(Sum({Hawb.INV_AMT}), 2)
)";
}

void measure(const char* name, const std::string& folder, const std::string& group) {
  documents::ReportDefinition def = documents::parseReportDefinition(listing(group), "B_BENCH.rpt");
  documents::RunOptions options;
  options.dataFolder = folder;
  bool streamed = false;
  Timing first = timed([&] {
    documents::ReportJob job(def, options);
    documents::Page page;
    job.nextPage(page);
    streamed = job.streamsInIndexOrder();
  });
  std::string pdf = folder + "/bench.pdf";
  int pages = 0;
  Timing whole = timed([&] {
    documents::ReportJob job(def, options);
    pages = documents::writePdf(job, QString::fromStdString(pdf), "Orders");
  });
  std::printf(
      "%-32s first page %6.3f s (cpu %6.3f)   whole PDF %6.2f s (cpu %6.2f)   %5d pages  %5.1f MB  %s\n",
      name, first.wall, first.cpu, whole.wall, whole.cpu, pages,
      double(std::filesystem::file_size(pdf)) / 1e6, streamed ? "index order" : "sort pass");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  int orders = std::getenv("ORDERS") ? std::atoi(std::getenv("ORDERS")) : 200000;
  std::string folder = std::getenv("BENCH_DIR") ? std::getenv("BENCH_DIR")
                                                : std::filesystem::temp_directory_path().string() +
                                                      "/report_bench_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  if (!std::filesystem::exists(folder + "/HAWB.DBF")) {
    Timing built = timed([&] { buildTables(folder, orders); });
    std::printf("built %d orders and 2000 customers in %.1f s (cpu %.1f)\n", orders, built.wall, built.cpu);
  }
  measure("grouped by customer, group sums", folder, "{Hawb.CUST_NUM}");
  measure("grouped by delivery state", folder, "{Hawb.DEL_STATE}");
  std::printf("peak memory %ld MB\n", peakMegabytes());
  if (!std::getenv("BENCH_DIR")) std::filesystem::remove_all(folder);
  return 0;
}
