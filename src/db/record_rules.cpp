/*
 * The engine calls these hooks around new records, posts and deletes. makeRecordRules picks a
 * rules class by cursor name. Most classes fill defaults from the record current on another
 * catalog cursor, which they reach through the DataModule they hold. A hook that throws
 * AbortOperation stops the table operation it runs in, and discard cancels the record before
 * throwing so none of it is kept. Part GUIDs are built from the local clock plus a random number,
 * and custody stamps take a 12-hour local time.
 */
#include "db/record_rules.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "db/data_module.h"
#include "engine/date.h"
#include "engine/error.h"

namespace vantrel::db {
namespace {

using engine::Cursor;
using engine::FieldType;

// A field of another cursor's current record, or "" when that cursor is
// closed or has no current record.
std::string currentValue(DataModule& data, std::string_view cursorName, std::string_view field) {
  Cursor* c = data.openCursor(cursorName);
  // A cursor that is not open and a cursor with no current record both give "". A default taken
  // from them is then blank rather than an error.
  if (!c || !c->hasRecord()) return {};
  return c->asString(field);
}

// Numeric fields get 0.0 and logical fields get false. Fields of every other type keep what the
// engine gave the new record.
void zeroNumbersAndLogicals(Cursor& c) {
  for (int i = 0; i < c.fieldCount(); ++i) {
    const auto& f = c.field(i);
    if (f.type == FieldType::kNumeric) c.setValue(i, engine::Value(0.0));
    if (f.type == FieldType::kLogical) c.setValue(i, engine::Value(false));
  }
}

// Throws out a new record without saving it, and stops the post.
[[noreturn]] void discard(Cursor& c) {
  c.cancel();
  throw engine::AbortOperation{};
}

class CustomerRules : public engine::CursorHooks {
 public:
  explicit CustomerRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override { c.setString("BILL_NAME", "SAME"); }
  // The record stays in edit or insert with what was typed, for the number to be given.
  void beforePost(Cursor& c) override {
    if (!c.isEmpty("CUST_NUM")) return;
    m_data.prompt().warning(kCustomerNumberRequired);
    throw engine::AbortOperation{};
  }
  void beforeDelete(Cursor&) override {
    // The same level check guards agents. Users at kLevelFullAccess or above pass.
    if (m_data.user().level < kLevelFullAccess) {
      m_data.prompt().warning("You are not authorized to delete customers");
      throw engine::AbortOperation{};
    }
  }

 private:
  DataModule& m_data;
};

class AgentRules : public engine::CursorHooks {
 public:
  explicit AgentRules(DataModule& d) : m_data(d) {}
  void beforeDelete(Cursor&) override {
    if (m_data.user().level < kLevelFullAccess) {
      m_data.prompt().warning("You are not authorized to delete agents");
      throw engine::AbortOperation{};
    }
  }

 private:
  DataModule& m_data;
};

class InternatRules : public engine::CursorHooks {
 public:
  explicit InternatRules(DataModule& d) : m_data(d) {}

  // The EIN of the order's own customer, found by number on a cursor of
  // its own: whatever customer another window left current is not it.
  std::string customerEin(const std::string& customerNumber) {
    // With no number, or with no CUSTOMER table, the EIN is blank and nothing is opened.
    if (customerNumber.empty() || !m_data.database().tableExists("CUSTOMER")) return {};
    auto customers = m_data.database().open("CUSTOMER");
    customers->setIndex("CUST_NUM");
    return customers->findKey({engine::Value(customerNumber)}) ? customers->asString("EIN") : std::string();
  }

  void newRecord(Cursor& c) override {
    c.setString("ORDER_NUM", currentValue(m_data, "Hawb", "ORDER_NUM"));
    c.setString("EIN_NUM", customerEin(currentValue(m_data, "Hawb", "CUST_NUM")));
    c.setBool("NDR", false);
  }

 private:
  DataModule& m_data;
};

class MasterWbRules : public engine::CursorHooks {
 public:
  explicit MasterWbRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override {
    c.setString("AIR_AWBNUM", currentValue(m_data, "Hawb", "AIR_AWBNUM"));
    c.setBool("POSTED", false);
  }
  // Its detail lines go first, so no line outlives its master.
  void beforeDelete(Cursor& c) override {
    // Each findKey seeks the first line still carrying this master number. Deleting it lets the
    // next pass find the following line, and the loop ends when none is left.
    std::string awb = c.asString("AIR_AWBNUM");
    auto lines = m_data.database().open("MSTDTLWB.DBF");
    lines->setIndex("AIR_AWBNUM");
    while (lines->findKey({engine::Value(awb)})) lines->deleteRecord();
  }

 private:
  DataModule& m_data;
};

class MstDtlWbRules : public engine::CursorHooks {
 public:
  explicit MstDtlWbRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override {
    c.setString("AIR_AWBNUM", currentValue(m_data, "MasterWb", "AIR_AWBNUM"));
  }
  void beforeDelete(Cursor& c) override {
    // Only while the data module is removing orders from a master does a deleted line clear its
    // order's AIR_AWBNUM. An unopened Hawb cursor, or no order with that number, also leaves
    // orders untouched.
    if (!m_data.removingOrdersFromMaster()) return;
    Cursor* hawb = m_data.openCursor("Hawb");
    if (!hawb) return;
    // This moves the shared Hawb cursor: its index becomes ORDER_NUM, and it stays on the found
    // order afterwards.
    hawb->setIndex("ORDER_NUM");
    if (!hawb->findKey({engine::Value(c.asString("ORDER_NUM"))})) return;
    hawb->edit();
    hawb->clear("AIR_AWBNUM");
    hawb->post();
  }

 private:
  DataModule& m_data;
};

class DimsRules : public engine::CursorHooks {
 public:
  void afterInsert(Cursor& c) override {
    // The four counts are set to 0 once the insert has begun, not in newRecord as the other rules
    // do.
    for (const char* f : {"PCS", "LENGTH", "WIDTH", "HEIGHT"}) c.setInteger(f, 0);
  }
};

class ShipToRules : public engine::CursorHooks {
 public:
  explicit ShipToRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override { c.setString("CUST_NUM", currentValue(m_data, "Hawb", "CUST_NUM")); }
  void beforePost(Cursor& c) override {
    // A ship-to with neither a company nor a contact name is thrown away instead of saved.
    if (c.isEmpty("SHIP2_CO") && c.isEmpty("SHIP2_NAME")) discard(c);
  }

 private:
  DataModule& m_data;
};

class PoLineRules : public engine::CursorHooks {
 public:
  explicit PoLineRules(DataModule& d) : m_data(d) {}
  void afterInsert(Cursor& c) override {
    c.setString("ORDER_NUM", currentValue(m_data, "Hawb", "ORDER_NUM"));
  }
  void afterPost(Cursor& c) override {
    // A line posted without a PO number is deleted right after its post, so blank lines do not
    // stay in the table.
    if (c.isEmpty("PO_NUM")) c.deleteRecord();
  }

 private:
  DataModule& m_data;
};

class CustodyStampRules : public engine::CursorHooks {
 public:
  explicit CustodyStampRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override {
    c.setString("ORDER_NUM", currentValue(m_data, "Hawb", "ORDER_NUM"));
    c.setDate("STAMP_DATE", engine::Date::today());
    c.setString("STAMP_TIME", stampTimeNow());
  }
  void beforePost(Cursor& c) override {
    // Whether this post is an insert is kept for afterPost. An insert without an order number is
    // discarded and never reaches afterPost.
    m_inserting = c.state() == engine::CursorState::kInsert;
    if (m_inserting && c.isEmpty("ORDER_NUM")) discard(c);
  }
  void afterPost(Cursor&) override {
    if (m_inserting) m_data.raiseStampAdded();
    // The flag is reset, so a later post of an edit does not announce another stamp.
    m_inserting = false;
  }

 private:
  DataModule& m_data;
  bool m_inserting = false;
};

class PartRules : public engine::CursorHooks {
 public:
  void newRecord(Cursor& c) override { zeroNumbersAndLogicals(c); }
  void beforePost(Cursor& c) override {
    // A GUID already set on the record is kept. Only a blank one is generated.
    if (c.isEmpty("GUID")) c.setString("GUID", newPartGuid());
  }
};

class PartMovementRules : public engine::CursorHooks {
 public:
  explicit PartMovementRules(DataModule& d) : m_data(d) {}
  void newRecord(Cursor& c) override {
    zeroNumbersAndLogicals(c);
    // The movement is tied to the part current on tblParts through its GUID, and the part's number
    // is copied beside it.
    c.setString("PDTL_GUID", currentValue(m_data, "tblParts", "GUID"));
    c.setString("PART_NUM", currentValue(m_data, "tblParts", "PART_NUM"));
    c.setDate("DATE_INOUT", engine::Date::today());
  }

 private:
  DataModule& m_data;
};

}  // namespace

// Names are matched exactly, with case. Any other name yields nullptr, and that cursor then runs
// without rules.
std::unique_ptr<engine::CursorHooks> makeRecordRules(std::string_view name, DataModule& data) {
  if (name == "Customer") return std::make_unique<CustomerRules>(data);
  if (name == "Agents") return std::make_unique<AgentRules>(data);
  if (name == "Internat") return std::make_unique<InternatRules>(data);
  if (name == "MasterWb") return std::make_unique<MasterWbRules>(data);
  if (name == "MstDtlWb") return std::make_unique<MstDtlWbRules>(data);
  if (name == "tblDims") return std::make_unique<DimsRules>();
  if (name == "tblShipTo") return std::make_unique<ShipToRules>(data);
  if (name == "tblPODtl") return std::make_unique<PoLineRules>(data);
  if (name == "tblCoC") return std::make_unique<CustodyStampRules>(data);
  if (name == "tblParts") return std::make_unique<PartRules>();
  if (name == "tblPartsDetail") return std::make_unique<PartMovementRules>(data);
  return nullptr;
}

std::string newPartGuid() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local;
  localtime_r(&t, &local);
  // The milliseconds come from the same instant as the seconds, so the two cannot fall on either
  // side of a second boundary.
  int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The generator is seeded once from random_device, and every later call draws from the same
  // sequence.
  static std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> pick(0, 99999998);
  char buf[64];  // 25 characters; room for any int the compiler cannot rule out
  // The date and time parts take 4+2+2+2+2+2+3 = 17 digits, and the random part takes 8 more, 25
  // in all. %08d pads a small draw such as 123 to "00000123".
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d%08d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis, pick(rng));
  return buf;
}

std::string stampTimeNow() {
  std::time_t t = std::time(nullptr);
  std::tm local;
  localtime_r(&t, &local);
  // Hour 0 becomes 12 and 15 becomes 3. tm_hour 0 with minute 5 gives "12:05 AM", and tm_hour 15
  // with minute 30 gives "03:30 PM".
  int hour = local.tm_hour % 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d %s", hour == 0 ? 12 : hour, local.tm_min,
                local.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

}  // namespace vantrel::db
