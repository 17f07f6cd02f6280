// RecalcProfit timings on a data folder of synthetic orders: one order
// recalculated again and again (as the order form does on every field
// exit), and the batch over every order (the audit window's "Recalc" of all
// rows). ORDERS sets the number of orders (default 100,000); BENCH_DIR the
// folder to work in (default a fresh folder under /tmp). Orders are priced
// a third each by customer tariff, by rate sheet and by hand, with pickup,
// delivery, valuation and fuel lines, a carrier charge and a commission.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "db/data_module.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "orders/batch_recalc.h"
#include "orders/profit_recalc.h"

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::engine::Value;
namespace orders = vantrel::orders;

double seconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class SilentPrompt : public vantrel::ui::Prompt {
 public:
  void message(vantrel::ui::Icon, std::string_view, std::string_view) override {}
  vantrel::ui::Button ask(const vantrel::ui::Question& q) override { return q.defaultButton; }
  std::optional<std::string> askText(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  void notify(std::string_view) override {}
};

constexpr int kCustomers = 200;
constexpr const char* kRateBases[] = {"WT", "WH", "MI", "FR"};

void loadMasterFiles(vantrel::engine::Database& db) {
  auto customers = db.open("CUSTOMER");
  for (int c = 0; c < kCustomers; ++c) {
    customers->append();
    customers->setString("CUST_NUM", "C" + std::to_string(c));
    customers->setString("T_LBL_Z_1", "S");
    customers->setString("T_LBL_Z_2", "N");
    customers->setFloat("T_SAME_MIN", 45);
    customers->setFloat("T_NEXT_MIN", 30);
    for (int z = 1; z <= 8; ++z) {
      customers->setFloat("T_SAME_Z_" + std::to_string(z), 20 + 5 * z);
      customers->setFloat("T_NEXT_Z_" + std::to_string(z), 12 + 4 * z);
    }
    customers->post();
  }
  auto rates = db.open("RATES");
  for (int r = 0; r < 4; ++r) {
    rates->append();
    rates->setString("DESC", std::string("RATE ") + kRateBases[r]);
    rates->setString("RBASED_ON", kRateBases[r]);
    rates->setFloat("RATE", 0.5 + r);
    rates->setFloat("MIN", 25);
    rates->post();
  }
}

void loadOrders(vantrel::engine::Database& db, int count) {
  auto hawb = db.open("HAWB");
  char number[16];
  for (int i = 1; i <= count; ++i) {
    hawb->append();
    std::snprintf(number, sizeof number, "%07d", i);
    hawb->setString("ORDER_NUM", number);
    hawb->setString("CUST_NUM", "C" + std::to_string(i % kCustomers));
    hawb->setFloat("CNF_WEIGHT", 50 + i % 900);
    hawb->setFloat("DIM_WEIGHT", 40 + i % 1000);
    hawb->setFloat("CNF_PIECES", 1 + i % 9);
    hawb->setFloat("MILES", 10 + i % 300);
    switch (i % 3) {
      case 0:
        hawb->setString("RTYPE_AF", "C");
        hawb->setString("SCALE_AF", "Z" + std::to_string(1 + i % 8));
        hawb->setString("SERV_REQU", i % 2 ? "S" : "N");
        break;
      case 1:
        hawb->setString("RTYPE_AF", "R");
        hawb->setString("RDESC_AF", std::string("RATE ") + kRateBases[i % 4]);
        hawb->setFloat("RATE_AF", 0.75);
        break;
      default:
        hawb->setFloat("WRATE_AF", 100 + i % 400);
    }
    hawb->setString("SCALE_PU", "%");
    hawb->setFloat("RATE_PU", 10);
    hawb->setString("SCALE_DEL", "W");
    hawb->setFloat("RATE_DEL", 4);
    hawb->setString("SCALE_VAL", "Y");
    hawb->setFloat("DEC_VALUE", 1000 + i % 5000);
    hawb->setString("SCALE_MISC", "%");
    hawb->setString("DESC_MISC", "FUEL");
    hawb->setFloat("RATE_MISC", 12);
    hawb->setBool("AIR_COMPUT", true);
    hawb->setString("AIRLINE", "UA");
    hawb->setFloat("AIR_RATE", 35);
    hawb->setFloat("PUA_CHARGE", 25);
    hawb->setFloat("CCN_PRCT", 5);
    hawb->post();
  }
}

}  // namespace

int main() {
  int count = std::getenv("ORDERS") ? std::atoi(std::getenv("ORDERS")) : 100000;
  std::string dir = std::getenv("BENCH_DIR") ? std::getenv("BENCH_DIR") : "/tmp/vantrel-recalc-bench";
  std::filesystem::remove_all(dir);
  vantrel::db::createMissingTables(dir);
  vantrel::engine::Database db(dir);
  orders::RatingSettings settings;
  settings.fuelBasis = 'T';
  settings.valuationRate = 0.5;
  settings.airTax = 6.25;
  settings.commissionBasis = 'P';

  double load = seconds([&] {
    loadMasterFiles(db);
    loadOrders(db, count);
  });
  std::printf("load %d orders                     %9.3f s\n", count, load);

  SilentPrompt prompt;
  vantrel::db::DataModule data(db, prompt);
  vantrel::engine::Cursor& hawb = data.acquire("Hawb", "ORDER_NUM");
  orders::ProfitRecalc recalc(data, settings);

  // One order of each pricing kind, recalculated as the order form does on
  // every field exit: each run opens the lookups it needs. "cold": no
  // window holds the customer and rate tables; "form open": the order
  // form's cursors on them are open, so the files are open already.
  const int kRuns = 2000;
  auto perRun = [&](const char* kind, const char* setting, int orderNumber) {
    char number[16];
    std::snprintf(number, sizeof number, "%07d", orderNumber);
    hawb.findKey({Value(number)});
    double t = seconds([&] {
      for (int i = 0; i < kRuns; ++i) recalc.recalcProfit();
    });
    std::printf("RecalcProfit, %-15s %-9s %9.1f us per run (%d runs)\n", kind, setting, t / kRuns * 1e6,
                kRuns);
  };
  for (const char* setting : {"cold", "form open"}) {
    if (setting[0] == 'f') {
      data.acquire("Customer");
      data.acquire("tblRates");
    }
    perRun("customer tariff", setting, 3);
    perRun("rate sheet", setting, 4);
    perRun("manual", setting, 5);
  }

  orders::BatchResult result;
  double batch = seconds([&] { result = orders::recalcAllOrders(recalc, nullptr); });
  std::printf("batch over %d orders               %9.3f s   %7.1f us per order   %zu issues\n", count, batch,
              batch / count * 1e6, result.issues.size());
  data.release("tblRates");
  data.release("Customer");
  data.release("Hawb");
  return 0;
}
