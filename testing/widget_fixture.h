// Tables for the widget tests: a small customer table in a fresh folder,
// and helpers to add rows and to make a window ready for typing.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "engine/cursor.h"
#include "engine/database.h"
#include "testing/temp_folder.h"

namespace vantrel::testing {

inline engine::TableDefinition customerDefinition() {
  engine::TableDefinition def;
  def.name = "CUSTOMER";
  def.fields = engine::parseFieldDefinitions(
      "CUST_NUM C8; NAME C30; BALANCE N12,2; PIECES N12,2; SINCE D; INACTIVE L; STATUS C10; NOTES C40");
  def.tags = {{"CUST_NUM", "CUST_NUM"}, {"NAME", "UPPER(NAME)"}};
  return def;
}

struct Customer {
  std::string number;
  std::string name;
  double balance = 0;
  std::string status;
};

inline void addCustomer(engine::Cursor& cursor, const Customer& c) {
  cursor.append();
  cursor.setString("CUST_NUM", c.number);
  cursor.setString("NAME", c.name);
  cursor.setFloat("BALANCE", c.balance);
  cursor.setFloat("PIECES", c.balance);
  if (!c.status.empty()) cursor.setString("STATUS", c.status);
  cursor.post();
}

// A data folder with CUSTOMER holding ACME (balance 1234567.5), BETA and ZETA.
struct CustomerFolder {
  CustomerFolder() {
    db.createTable("CUSTOMER", customerDefinition());
    std::unique_ptr<engine::Cursor> c = db.open("CUSTOMER");
    addCustomer(*c, {"1001", "ACME", 1234567.5, "D"});
    addCustomer(*c, {"1002", "BETA", 0, "P"});
    addCustomer(*c, {"1003", "ZETA", -12.25, ""});
  }
  std::unique_ptr<engine::Cursor> open() {
    std::unique_ptr<engine::Cursor> c = db.open("CUSTOMER");
    c->setIndex("CUST_NUM");
    c->first();
    return c;
  }
  // The stored value, read through a cursor of its own.
  std::string stored(const std::string& number, const std::string& field) {
    std::unique_ptr<engine::Cursor> c = open();
    if (!c->findKey({engine::Value(number)})) return "<no " + number + ">";
    return c->asString(field);
  }

  TempFolder folder;
  engine::Database db{folder.path()};
};

// Shows the window and makes it active, so focus moves and key presses
// work as on a screen.
inline bool showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// Moves the focus to `next`, as Tab would: the control left writes its text.
inline void tabTo(QWidget& next) {
  next.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

}  // namespace vantrel::testing
