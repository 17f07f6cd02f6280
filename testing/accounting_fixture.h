// A small set of invoiced orders for the accounting export, shared by the
// billing rules' tests and vantrelctl's: two customers (one named and billed
// as Acme "Rocket", Inc, with a comma and a quote, and one whose second
// address line holds a tab), a two-order invoice, an invoice 0.05 over its
// charges, and two orders the export must pass over (not invoiced, already
// exported). The files the accounting packages get from it, with customers
// named rather than numbered (option 31) so that the name shows in every
// format, are kept as golden files in testing/accounting_files/.
// Header-only, on the engine.
#pragma once

#include "engine/database.h"
#include "engine/date.h"
#include "testing/stored_rows.h"

namespace vantrel::testing {

inline void writeAccountingFixture(engine::Database& db) {
  using engine::Date;
  using engine::Value;
  auto setup = db.open("QBOOKARD");
  setup->first();
  if (setup->hasRecord())
    setup->edit();
  else
    setup->append();
  setFields(*setup, {{"AR_ACT", Value("1200")},
                     {"INC_ACT", Value("4000")},
                     {"INC_ACT2", Value("4010")},
                     {"INC_ACT3", Value("4020")},
                     {"INC_ACT10", Value("4090")},
                     {"TERMS", Value("Net 15")}});
  setup->post();

  auto customer = db.open("CUSTOMER");
  const Fields customers[] = {
      {{"CUST_NUM", Value("ACME")},
       {"NAME", Value("Acme \"Rocket\", Inc")},
       {"BILL_NAME", Value("Acme \"Rocket\", Inc")},
       {"BILL_STR", Value("1 Main St")},
       {"BILL_CITY", Value("Newark")},
       {"BILL_STATE", Value("NJ")},
       {"BILL_ZIP", Value("07101")},
       {"BILL_CTRY", Value("USA")},
       {"PHONE", Value("973-555-0100")}},
      {{"CUST_NUM", Value("BETA")},
       {"NAME", Value("Beta Freight")},
       {"BILL_NAME", Value("Beta Freight")},
       {"BILL_STR", Value("9 Dock Rd")},
       {"BILL_OTHER", Value("Bay 4\tDock 2")},
       {"BILL_CITY", Value("Dallas")},
       {"BILL_STATE", Value("TX")},
       {"BILL_ZIP", Value("75201")},
       {"FAX", Value("214-555-0199")}},
  };
  for (const Fields& fields : customers) {
    customer->append();
    setFields(*customer, fields);
    customer->post();
  }

  auto hawb = db.open("HAWB");
  hawb->setIndex("ORDER_NUM");
  const Fields invoiced = {{"INV_DATE", Value(Date::fromYmd(2026, 3, 2))},
                           {"PIK_DATE", Value(Date::fromYmd(2026, 2, 27))}};
  auto order = [&](const std::string& number, Fields fields) {
    Fields all = invoiced;
    all.insert(all.end(), fields.begin(), fields.end());
    addOrder(*hawb, number, all);
  };
  // Invoice 5001: two orders, 100 + 50 freight, pickup on the first.
  order("1001", {{"CUST_NUM", Value("ACME")},
                 {"INV_NUMC", Value("5001")},
                 {"PO_NUM", Value("PO-7, rush")},
                 {"AIR_TRUCK", Value("AIR")},
                 {"WRATE_AF", Value(100.0)},
                 {"WRATE_PU", Value(10.0)},
                 {"DESC_PU", Value("Pickup, liftgate")},
                 {"INV_AMT", Value(110.0)}});
  order("1002", {{"CUST_NUM", Value("ACME")},
                 {"INV_NUMC", Value("5001")},
                 {"WRATE_AF", Value(50.0)},
                 {"DESC_PU", Value("Second pickup")},
                 {"INV_AMT", Value(50.0)}});
  // Invoice 5002: 0.05 more than its charges; declared value and C.O.D. fee.
  order("1003", {{"CUST_NUM", Value("BETA")},
                 {"INV_NUMC", Value("5002")},
                 {"INV_DATE", Value(Date::fromYmd(2026, 3, 3))},
                 {"AIR_TRUCK", Value("TRUCK")},
                 {"WRATE_AF", Value(200.0)},
                 {"WRATE_VAL", Value(5.0)},
                 {"COD_FEE", Value(7.5)},
                 {"INV_AMT", Value(212.55)}});
  order("1004", {{"CUST_NUM", Value("ACME")}, {"INV_DATE", Value()}, {"WRATE_AF", Value(80.0)}});
  order("1005", {{"CUST_NUM", Value("BETA")},
                 {"INV_NUMC", Value("4999")},
                 {"EXPORTED", Value(true)},
                 {"WRATE_AF", Value(70.0)},
                 {"INV_AMT", Value(70.0)}});
}

}  // namespace vantrel::testing
