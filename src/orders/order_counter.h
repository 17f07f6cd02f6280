// The order counter: HCOUNTER of the single COMPANY record is the last
// order number handed out. A number is drawn by putting the record into
// edit (which locks it and re-reads it), adding one and posting at once, so
// two desktops never share a number.
#pragma once

#include <cstdint>

#include "engine/cursor.h"

namespace vantrel::orders {

class OrderCounter {
 public:
  // company: a cursor on COMPANY.DBF.
  explicit OrderCounter(engine::Cursor& company);

  // Hands out the next order number. Waits a little while another desktop
  // holds the company record; throws engine::Error(kRecordLocked) when it
  // stays locked.
  int64_t draw();

  // Gives a drawn number back, only when no desktop drew since: HCOUNTER
  // still equals it. Returns whether the counter was set back.
  bool giveBack(int64_t number);

 private:
  void editCompanyRecord();
  engine::Cursor& m_company;
};

}  // namespace vantrel::orders
