// The sample company of `vantrelctl init --demo`: enough believable data to
// try every window, generated from a fixed seed so every demo folder is the
// same.
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "db/folder_setup.h"
#include "engine/date.h"
#include "engine/money.h"

namespace vantrel::db {
namespace {

using engine::Cursor;
using engine::Database;
using engine::Date;

// One row of sample geography. It fills ZIPCODE and supplies the city, state, zip and area code of
// customers, agents and order endpoints.
struct Place {
  const char* zip;
  const char* city;
  const char* state;
  const char* stateName;
  const char* areaCode;
  double latitude;
  double longitude;
};

// Holds 24 places; callers index it modulo its size, so any integer formula lands on a row.
const std::array<Place, 24> kPlaces = {{
    {"10001", "NEW YORK", "NY", "NEW YORK", "212", 40.75065, -73.99718},
    {"11430", "JAMAICA", "NY", "NEW YORK", "718", 40.64618, -73.78637},
    {"07114", "NEWARK", "NJ", "NEW JERSEY", "973", 40.70807, -74.19132},
    {"19153", "PHILADELPHIA", "PA", "PENNSYLVANIA", "215", 39.87967, -75.24407},
    {"02128", "EAST BOSTON", "MA", "MASSACHUSETTS", "617", 40.37442, -71.02394},
    {"20166", "DULLES", "VA", "VIRGINIA", "703", 38.95507, -77.44858},
    {"30320", "ATLANTA", "GA", "GEORGIA", "404", 33.64072, -84.44600},
    {"33126", "MIAMI", "FL", "FLORIDA", "305", 25.77612, -80.30035},
    {"32827", "ORLANDO", "FL", "FLORIDA", "407", 28.43110, -81.30815},
    {"60666", "CHICAGO", "IL", "ILLINOIS", "773", 41.97830, -87.90480},
    {"48242", "DETROIT", "MI", "MICHIGAN", "734", 42.21713, -83.35104},
    {"44135", "CLEVELAND", "OH", "OHIO", "216", 41.42257, -81.84866},
    {"55111", "MINNEAPOLIS", "MN", "MINNESOTA", "612", 44.88136, -93.20020},
    {"63145", "SAINT LOUIS", "MO", "MISSOURI", "314", 38.74743, -90.36116},
    {"75261", "DALLAS", "TX", "TEXAS", "972", 32.89764, -97.04004},
    {"77032", "HOUSTON", "TX", "TEXAS", "281", 29.96183, -95.33373},
    {"80249", "DENVER", "CO", "COLORADO", "303", 39.77839, -104.73745},
    {"85034", "PHOENIX", "AZ", "ARIZONA", "602", 33.43457, -112.00768},
    {"84122", "SALT LAKE CITY", "UT", "UTAH", "801", 40.78823, -111.97831},
    {"89119", "LAS VEGAS", "NV", "NEVADA", "702", 36.08440, -115.14687},
    {"90045", "LOS ANGELES", "CA", "CALIFORNIA", "310", 33.95920, -118.39260},
    {"94128", "SAN FRANCISCO", "CA", "CALIFORNIA", "650", 37.61876, -122.37543},
    {"97218", "PORTLAND", "OR", "OREGON", "503", 45.57753, -122.60088},
    {"98158", "SEATTLE", "WA", "WASHINGTON", "206", 47.44977, -122.30813},
}};

// A LOOKUP row: the type letter groups the codes, value is the stored code and meaning is its
// text.
struct Lookup {
  const char* type;
  const char* value;
  const char* meaning;
};

const Lookup kLookups[] = {
    {"U", "OE", "Order Entry"},    {"U", "DP", "Dispatched"},       {"U", "PU", "Picked Up"},
    {"U", "IT", "In Transit"},     {"U", "OD", "Out for Delivery"}, {"U", "DL", "Delivered"},
    {"U", "IN", "INVOICED"},       {"U", "HD", "On Hold"},          {"M", "P", "Prepaid"},
    {"M", "C", "Collect"},         {"M", "T", "Third Party"},       {"M", "D", "Cash on Delivery"},
    {"S", "S", "Same Day"},        {"S", "N", "Next Day"},          {"S", "2", "Second Day"},
    {"S", "3", "Third Day"},       {"S", "5", "Deferred"},          {"S", "O", "Other"},
    {"S", "F", "Full Truck Load"}, {"D", "AIR", "Air Freight"},     {"D", "TRK", "Trucking"},
    {"D", "INT", "International"}, {"F", "FSC", "Fuel Surcharge"},  {"F", "LIFT", "Liftgate"},
};

// A RATES row: the minimum charge, the unit rate and the basis code stored in RBASED_ON.
struct Rate {
  const char* desc;
  const char* comments;
  double min;
  double rate;
  const char* basedOn;
};

const Rate kRates[] = {
    {"LOCAL FLAT", "Local delivery, flat", 45.00, 45.0000, "FR"},
    {"PER PIECE", "Per piece, small parcels", 25.00, 12.5000, "FP"},
    {"WEIGHT LB", "Per pound", 35.00, 0.8500, "WT"},
    {"WEIGHT CWT", "Per hundred pounds", 60.00, 42.0000, "WH"},
    {"MILEAGE", "Per road mile", 75.00, 2.1500, "MI"},
    {"MILES X PIECE", "Miles times pieces", 75.00, 0.4500, "MU"},
    {"MILES X WEIGHT", "Miles times pounds", 75.00, 0.0040, "MW"},
};

// Twenty names, one per customer. Index i here is also the i of customerNumber, so orders can name
// a customer by index.
const char* const kCustomerNames[] = {
    "ACME PRECISION PARTS INC",  "BLUE RIVER MEDICAL SUPPLY",  "CASCADE ELECTRONICS CORP",
    "DELTA TRADE SHOW SERVICES", "EAGLE AEROSPACE COMPONENTS", "FIRST COAST PHARMACEUTICAL",
    "GREAT LAKES TOOL AND DIE",  "HARBOR OPTICAL LABS",        "IRONWOOD FURNITURE CO",
    "JUNIPER BIOSCIENCES LLC",   "KEYSTONE PRINTING GROUP",    "LIBERTY AUTO PARTS",
    "MERIDIAN DISPLAY EXHIBITS", "NORTHSTAR SEMICONDUCTOR",    "O'BRIEN CATERING SUPPLY",
    "PACIFIC RIM IMPORTS",       "QUANTUM LASER SYSTEMS",      "REDWOOD GOURMET FOODS",
    "SUMMIT OUTDOOR GEAR",       "TRI-STATE HOSPITAL SUPPLY",
};

const char* const kStreets[] = {"100 MAIN STREET",   "2500 COMMERCE DRIVE", "45 INDUSTRIAL PARKWAY",
                                "780 AIRPORT ROAD",  "12 HARBOR WAY",       "3300 TECHNOLOGY BLVD",
                                "19 MILL POND LANE", "600 CARGO PLAZA",     "8 EXPOSITION AVENUE",
                                "1440 WAREHOUSE ROW"};

// Twelve names, matching the twelve values that agentFrom and agentTo can take in addOrders.
const char* const kAgentNames[] = {"SWIFT CARTAGE",    "METRO COURIER",       "SKYLINE TRUCKING",
                                   "BAYSIDE DELIVERY", "CROSSTOWN EXPRESS",   "PRAIRIE FREIGHT",
                                   "DESERT RUNNER",    "LAKESHORE LOGISTICS", "MOUNTAIN HAUL",
                                   "SUNBELT COURIERS", "CAPITAL CARTAGE",     "GATEWAY TRANSFER"};

// Picked by i % 5, so the fifth entry goes to exactly the orders that addOrders marks as trucks (i
// % 5 == 4).
const char* const kAirlines[] = {"UNITED CARGO", "DELTA CARGO", "AMERICAN CARGO", "ALASKA AIR CARGO",
                                 "ROAD LINEHAUL"};

const char* const kContents[] = {"MACHINE PARTS",  "MEDICAL SUPPLIES", "ELECTRONICS", "TRADE SHOW BOOTH",
                                 "PRINTED MATTER", "AUTO PARTS",       "LAB SAMPLES", "DISPLAY MATERIAL",
                                 "OPTICAL GOODS",  "FURNITURE"};

// Order matters: the position sets the family's price level in addCustomers, and the text forms
// the T_<family>_ field prefix.
const char* const kTariffFamilies[] = {"SAME", "NEXT", "2DAY", "3DAY", "DEFF", "OTHR", "FTL"};

// Four digits, zero-padded, starting from 1001: i = 0 gives C1001 and i = 19 gives C1020.
std::string customerNumber(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%04d", 1001 + i);
  return buf;
}

// The state code plus 10 + i. Agent 0 sits at place 1, a NY entry, so its code is NY10.
std::string agentCode(const Place& p, int i) { return std::string(p.state) + std::to_string(10 + i); }

// Opens a cursor only to count its records.
bool isEmptyTable(Database& db, const char* table) { return db.open(table)->recordCount() == 0; }

// Runs on every call, unlike the other tables, and overwrites whichever record first() lands on
// instead of appending one.
void addCompany(Database& db) {
  auto c = db.open("COMPANY");
  c->first();
  c->edit();
  c->setString("CO_NAME", "HARBORLINE AIR FREIGHT INC");
  c->setString("CO_STREET", "1 CARGO CITY DRIVE, BLDG 7");
  c->setString("CO_CITY", "JAMAICA");
  c->setString("CO_STATE", "NY 11430");
  c->setString("CO_PHONE", "(718) 555-0140");
  c->setString("CO_FAX", "(718) 555-0141");
  c->setString("ACCOUNT", "HARBOR01");
  c->setString("AIR_IATA", "01-2-3456/7890");
  c->setFloat("AIR_TAX", 6.25);
  c->setFloat("VAL_RATE", 0.75);
  c->setString("FUEL_SCON", "F");
  c->setFloat("FUEL_SCHG", 12.5);
  c->setString("DESC_PU", "PICKUP");
  c->setString("DESC_DEL", "DELIVERY");
  c->setString("DESC_MISC", "FUEL SURCHARGE");
  c->setString("DESC_MIS2", "INSIDE DELIVERY");
  c->setString("DESC_MIS3", "LIFTGATE");
  c->setString("DESC_MIS4", "WAIT TIME");
  // The order counter equals the last demo order number, 100001 + 299. INV_NUM lies above the
  // highest demo invoice number, 49000 + 209.
  c->setInteger("HCOUNTER", 100300);
  c->setInteger("INV_NUM", 50000);
  c->setInteger("COUNTER", 2);
  // Positions 1..31 of the option string; the login screen (27) is off so
  // the demo opens without a password, and pallets (21) are off because
  // the orders keep their carrier's name in AIRLINE.
  c->setString("ID", "YY YYBYNA2BSNYNNLNYYNNYYYNNYNNN");
  c->setString("SMTP_HOST", "127.0.0.1");
  c->setString("SMTP_PORT", "25");
  c->setString("SMTP_REPLY", "dispatch@harborline.example");
  c->post();
}

void addLookups(Database& db) {
  auto t = db.open("LOOKUP");
  for (const Lookup& l : kLookups) {
    t->append();
    t->setString("TYPE", l.type);
    t->setString("VALUE", l.value);
    t->setString("MEANING", l.meaning);
    t->post();
  }
}

// Only CHICAGO has a SAT value, and it is the same value addOrders gives the orders of customer 9.
void addUsers(Database& db) {
  struct User {
    const char* name;
    int level;
    const char* sat;
  };
  const User users[] = {
      {"ADMIN", 5, ""}, {"DISPATCH", 5, ""}, {"BILLING", 5, ""}, {"VIEWER", 0, ""}, {"CHICAGO", 3, "ORD"}};
  auto t = db.open("USERS");
  for (const User& u : users) {
    t->append();
    t->setString("NAME", u.name);
    t->setInteger("LEVEL", u.level);
    t->setString("SAT", u.sat);
    t->setBool("LOGGED_ON", false);
    t->post();
  }
}

void addRates(Database& db) {
  auto t = db.open("RATES");
  for (const Rate& r : kRates) {
    t->append();
    t->setString("DESC", r.desc);
    t->setString("COMMENTS", r.comments);
    t->setFloat("MIN", r.min);
    t->setFloat("RATE", r.rate);
    t->setString("RBASED_ON", r.basedOn);
    t->post();
  }
}

// Zones cycle from 1 to 8 in table order, with 8 wrapping to 1, so the 24 places get three rounds.
void addZipCodes(Database& db) {
  auto t = db.open("ZIPCODE");
  int zone = 1;
  for (const Place& p : kPlaces) {
    t->append();
    t->setString("ZIP", p.zip);
    t->setString("ZIPTYPE", "S");
    t->setString("CITY", p.city);
    t->setString("CITYTYPE", "D");
    t->setString("STATENAME", p.stateName);
    t->setString("STATE", p.state);
    t->setString("AREA_CODE", p.areaCode);
    t->setFloat("LATITUDE", p.latitude);
    t->setFloat("LONGITUDE", p.longitude);
    t->setString("ZONE", std::to_string(zone));
    zone = zone % 8 + 1;
    t->post();
  }
}

void addCustomers(Database& db, std::mt19937& rng) {
  auto t = db.open("CUSTOMER");
  int i = 0;
  for (const char* name : kCustomerNames) {
    // Because 7 and 24 share no factor, i * 7 mod 24 gives the twenty customers twenty different
    // places: 0, 7, 14, 21, 4, and so on.
    const Place& p = kPlaces[static_cast<size_t>(i * 7) % kPlaces.size()];
    t->append();
    t->setString("CUST_NUM", customerNumber(i));
    t->setString("NAME", name);
    t->setString("ATTENTION", "SHIPPING DEPT");
    t->setString("ADDRESS", kStreets[i % 10]);
    t->setString("CITY_ST", p.city);
    t->setString("STATE", p.state);
    t->setString("ZIP", p.zip);
    t->setString("COUNTRY", "USA");
    // Phone suffixes run from 1200 to 1903 in steps of 37.
    t->setString("PHONE", "(" + std::string(p.areaCode) + ") 555-" + std::to_string(1200 + i * 37));
    t->setString("EMAIL", "shipping@customer" + std::to_string(i + 1) + ".example");
    t->setString("BILL_NAME", "SAME");
    // Every third customer has 15-day terms, and every fourth gets a fuel rate of 10. Customers 4
    // and 13 have flat rates, and only customer 17 is inactive.
    t->setString("TERMS", i % 3 == 0 ? "NET 15" : "NET 30");
    t->setFloat("FUELCHRATE", i % 4 == 0 ? 10.0 : 0.0);
    t->setBool("FLATRATE", i % 9 == 4);
    t->setBool("INACTIVE", i == 17);
    t->setString("DFLT_AGENT", "");
    // Zone tariffs: each family has a minimum and eight zone rates per pound.
    std::uniform_real_distribution<double> base(0.45, 1.10);
    int family = 0;
    for (const char* f : kTariffFamilies) {
      std::string prefix = std::string("T_") + f + "_";
      // Each base draw advances the shared generator, so the orders drawn later depend on this
      // loop having run. The price level falls with the family index: SAME starts at the draw
      // times 3.1 with a minimum of 95, and FTL at the draw times 1.0 with a minimum of 35.
      double start = base(rng) * (1.0 + 0.35 * (6 - family));
      t->setFloat(prefix + "MIN", 35.0 + 10.0 * (6 - family));
      for (int z = 1; z <= 8; ++z)
        t->setFloat(prefix + "Z_" + std::to_string(z), start * (1.0 + 0.12 * (z - 1)));
      ++family;
    }
    // Labels cover zones 1 to 7 only, while the zip breaks run from 100 to 800.
    const char* labels[] = {"S", "N", "2", "3", "5", "O", "F"};
    for (int z = 1; z <= 7; ++z) t->setString("T_LBL_Z_" + std::to_string(z), labels[z - 1]);
    for (int z = 1; z <= 8; ++z) t->setInteger("T_ZIP_Z_" + std::to_string(z), z * 100);
    t->post();
    ++i;
  }
}

void addAgents(Database& db) {
  auto t = db.open("AGENTS");
  int i = 0;
  for (const char* name : kAgentNames) {
    // 2i + 1 gives the odd places 1, 3, ... 23, one per agent. addOrders repeats this formula, so
    // PUA_NUM and DA_NUM match an AGENTS code.
    const Place& p = kPlaces[static_cast<size_t>(i * 2 + 1) % kPlaces.size()];
    t->append();
    t->setString("AIRPORT", agentCode(p, i));
    t->setString("NAME", name);
    t->setString("ATTENTION", "DISPATCH");
    t->setString("ADDRESS", kStreets[(i + 3) % 10]);
    t->setString("CITY_ST", p.city);
    t->setString("STATE", p.state);
    t->setString("ZIP", p.zip);
    t->setString("COUNTRY", "USA");
    t->setString("PHONE", "(" + std::string(p.areaCode) + ") 555-" + std::to_string(3100 + i * 11));
    t->setString("EMAIL", "dispatch@agent" + std::to_string(i + 1) + ".example");
    // Agents 0, 3, 6 and 9 are trucks; driver pay cycles through 60, 65, 70 and 75.
    t->setString("CARR_TYPE", i % 3 == 0 ? "TRUCK" : "AGENT");
    t->setInteger("DRIV_PAY", 60 + (i % 4) * 5);
    t->setString("DRIV_PTYPE", "P");
    t->setBool("INACTIVE", false);
    t->setBool("TSA", i % 2 == 0);
    // Each agent's insurance expires in a different month of the same year.
    t->setDate("INS_EXP", Date::fromYmd(2027, 1 + i % 12, 1));
    t->post();
    ++i;
  }
}

// Two decimals, as the amount fields store them, so that the totals add up
// to what the order form computes from the stored lines.
double cents(double amount) { return engine::roundMoney(amount, 2); }

// The freight as rating by customer tariff gives it (rates per pound,
// option 17 "L"): the zone rate of the family the service letter selects,
// times the weight unless the customer has a flat rate, at least the
// family's minimum.
struct TariffFreight {
  // The zone rate read from the customer.
  double rate;
  // The charge, never below the family minimum.
  double freight;
};

// Reads the customer cursor's current record, so the caller must position it first. Example: a
// rate of 0.90 at 60 lb gives 54.00, above a 45 minimum; at 30 lb the 27.00 charge rises to the
// minimum of 45. A flat-rate customer pays the rate itself, whatever the weight.
TariffFreight tariffFreight(const Cursor& customer, const char* family, int zone, double weight) {
  std::string prefix = std::string("T_") + family + "_";
  double rate = customer.asFloat(prefix + "Z_" + std::to_string(zone));
  double charge = customer.asBool("FLATRATE") ? rate : weight * rate;
  return {rate, std::max(charge, customer.asFloat(prefix + "MIN"))};
}

void addOrders(Database& db, std::mt19937& rng) {
  auto t = db.open("HAWB");
  auto notes = db.open("NOTES");
  auto customers = db.open("CUSTOMER");
  customers->setIndex("CUST_NUM");
  const int kOrders = 300;
  Date start = Date::today().addDays(-120);
  // Every pick call advances the generator, so reordering these draws changes every later order.
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  for (int i = 0; i < kOrders; ++i) {
    int c = pick(rng) % 20;
    // The pickup is at the customer's own place and street, using the same formulas as
    // addCustomers.
    const Place& from = kPlaces[static_cast<size_t>(c * 7) % kPlaces.size()];
    const Place& to = kPlaces[static_cast<size_t>(pick(rng)) % kPlaces.size()];
    int agentFrom = pick(rng) % 12;
    int agentTo = pick(rng) % 12;
    // Orders are spread over the 120 days before today. i * 120 / 300 uses integer division, so
    // order 0 falls on the start day and order 299 on day 119.
    Date orderDate = start.addDays(i * 120 / kOrders);
    int pieces = 1 + pick(rng) % 12;
    // Weights run from 5 to 800 pounds in steps of 5.
    double weight = 5.0 * (1 + pick(rng) % 160);
    // Every third order is next-day, rated on the NEXT family with SERV_REQU N; the rest use 2DAY
    // and 2.
    const bool nextDay = i % 3 == 0;
    const int zone = 1 + pick(rng) % 8;
    // Positions the customer cursor so tariffFreight reads this customer's tariff.
    customers->findKey({engine::Value(customerNumber(c))});
    const TariffFreight tariff = tariffFreight(*customers, nextDay ? "NEXT" : "2DAY", zone, weight);
    double freight = cents(tariff.freight);
    double pickup = 35.0 + (pick(rng) % 4) * 5.0;
    double delivery = 40.0 + (pick(rng) % 4) * 5.0;
    // The fuel charge is 12.5% of freight, the company's FUEL_SCHG: freight of 80.00 gives 10.00.
    double fuel = cents(freight * 0.125);
    double total = freight + pickup + delivery + fuel;
    const bool truck = i % 5 == 4;
    // Orders 0 to 209 are invoiced, 210 to 259 are delivered only, and the last 40 are still open.
    bool delivered = i < kOrders - 40;
    bool invoiced = i < kOrders - 90;

    t->append();
    t->setString("ORDER_NUM", std::to_string(100001 + i));
    t->setDate("ORDER_DATE", orderDate);
    t->setString("CUST_NUM", customerNumber(c));
    t->setString("AIRLINE", kAirlines[i % 5]);
    if (!truck) t->setString("AIR_SERV", nextDay ? "NEXT FLIGHT OUT" : "STANDARD");
    // Every fourth order gets a waybill number. i / 4 differs among multiples of 4, so the numbers
    // are distinct.
    t->setString("AIR_AWBNUM", i % 4 == 0 ? "016-" + std::to_string(55512000 + i / 4) : "");
    t->setString("BILLING", "S");
    t->setString("CALL_BY", "SHIPPING");
    t->setString("CARR_TYPE", truck ? "TRUCK" : "AIR");
    t->setInteger("CNF_PIECES", pieces);
    t->setFloat("CNF_WEIGHT", weight);
    t->setFloat("CRG_WEIGHT", weight);
    t->setString("CNF_UNIT", "LB");
    t->setString("CONTENTS", kContents[pick(rng) % 10]);
    t->setFloat("DEC_VALUE", 100.0 * (1 + pick(rng) % 50));
    t->setInteger("DIM_FACTOR", 194);
    t->setString("ORIGIN", from.areaCode);
    t->setString("DEST", to.areaCode);
    t->setString("PIK_NAME", kCustomerNames[c]);
    t->setString("PIK_STREET", kStreets[c % 10]);
    t->setString("PIK_CITY", from.city);
    t->setString("PIK_STATE", from.state);
    t->setString("PIK_ZIP", from.zip);
    t->setString("PIK_CTRY", "USA");
    t->setString("PIK_CONTAC", "RECEIVING");
    t->setDate("PIK_DATE", orderDate);
    t->setString("PIK_TIME", "10:00 AM");
    t->setString("DEL_NAME", kCustomerNames[(c + 5) % 20]);
    t->setString("DEL_STREET", kStreets[(c + 3) % 10]);
    t->setString("DEL_CITY", to.city);
    t->setString("DEL_STATE", to.state);
    t->setString("DEL_ZIP", to.zip);
    t->setString("DEL_CTRY", "USA");
    t->setString("DEL_CONTAC", "DOCK");
    t->setDate("DEL_DATE", orderDate.addDays(1 + i % 3));
    t->setString("DEL_TIME", "BY 5:00 PM");
    t->setString("PUA_NUM",
                 agentCode(kPlaces[static_cast<size_t>(agentFrom * 2 + 1) % kPlaces.size()], agentFrom));
    t->setString("PUA_NAME", kAgentNames[agentFrom]);
    t->setFloat("PUA_CHARGE", cents(pickup * 0.7));
    t->setString("DA_NUM",
                 agentCode(kPlaces[static_cast<size_t>(agentTo * 2 + 1) % kPlaces.size()], agentTo));
    t->setString("DA_NAME", kAgentNames[agentTo]);
    t->setFloat("DA_CHARGE", cents(delivery * 0.7));
    t->setString("MOP", "P");
    t->setString("SERV_REQU", nextDay ? "N" : "2");
    // The rating fields record what tariffFreight used: the zone, the rate and the resulting
    // freight.
    t->setString("SCALE_AF", "Z" + std::to_string(zone));
    t->setString("RTYPE_AF", "C");
    t->setFloat("RATE_AF", tariff.rate);
    t->setFloat("WRATE_AF", freight);
    t->setString("DESC_PU", "PICKUP");
    t->setFloat("WRATE_PU", pickup);
    t->setString("DESC_DEL", "DELIVERY");
    t->setFloat("WRATE_DEL", delivery);
    t->setString("DESC_MISC", "FUEL SURCHARGE");
    t->setFloat("WRATE_MISC", fuel);
    t->setFloat("INV_AMT", total);
    // Agents get 70% of the pickup and delivery charges, and the carrier gets 45% of freight.
    // Example: freight 100, pickup 40, delivery 45 and fuel 12.50 make a total of 197.50; cost is
    // 45 + 28 + 31.50 = 104.50, so profit is 93.00.
    double carrier = cents(freight * 0.45);
    t->setFloat("AIR_CHARGE", carrier);
    double cost = carrier + cents(pickup * 0.7) + cents(delivery * 0.7);
    t->setFloat("SHIP_COST", cost);
    t->setFloat("PROFIT", cents(total - cost));
    t->setString("STATUS", invoiced ? "IN" : delivered ? "DL" : "OE");
    // Delivered orders get a status date two days after the order date.
    t->setDate("STATUS_DT", orderDate.addDays(delivered ? 2 : 0));
    if (delivered) {
      t->setString("SIGN_BY", "J SMITH");
      t->setDate("SIGN_DATE", orderDate.addDays(1 + i % 3));
      t->setString("SIGN_TIME", "02:15 PM");
    }
    if (invoiced) {
      t->setString("INV_NUMC", std::to_string(49000 + i));
      t->setDate("INV_DATE", orderDate.addDays(7));
    }
    t->setString("USER_ADD", "ADMIN");
    t->setString("SAT", c == 9 ? "ORD" : "");
    t->post();

    // A note is added for every tenth order, which gives 30 notes.
    if (i % 10 == 0) {
      notes->append();
      notes->setString("ORDER_NUM", std::to_string(100001 + i));
      notes->setString("CODE", "1");
      notes->setString("COMMENT", "Call consignee one hour before delivery. Dock closes at 4 PM.");
      notes->post();
    }
  }
}

}  // namespace

// Company details are written on every call, but each other table is filled only when it is empty,
// so existing data survives. Customers come before orders because orders read their tariffs. Both
// share one generator, so a folder that already has customers gets different random orders.
void addDemoData(Database& db) {
  // A fixed seed makes each fresh demo folder the same.
  std::mt19937 rng(20261213);
  addCompany(db);
  if (isEmptyTable(db, "LOOKUP")) addLookups(db);
  if (isEmptyTable(db, "USERS")) addUsers(db);
  if (isEmptyTable(db, "RATES")) addRates(db);
  if (isEmptyTable(db, "ZIPCODE")) addZipCodes(db);
  if (isEmptyTable(db, "CUSTOMER")) addCustomers(db, rng);
  if (isEmptyTable(db, "AGENTS")) addAgents(db);
  if (isEmptyTable(db, "HAWB")) addOrders(db, rng);
}

}  // namespace vantrel::db
