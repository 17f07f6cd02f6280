/*
 * Moves HCOUNTER on the company cursor: draw adds one and posts, and giveBack subtracts one only
 * when the counter still equals the number. Both start through editCompanyRecord, and each path
 * then ends the edit with post or cancel.
 */
#include "orders/order_counter.h"

#include "db/edit_waiting.h"

namespace vantrel::orders {

OrderCounter::OrderCounter(engine::Cursor& company) : m_company(company) {}

void OrderCounter::editCompanyRecord() {
  db::editCompanyRecord(m_company,
                        "the company record is locked by another user; no order number was handed out");
}

int64_t OrderCounter::draw() {
  editCompanyRecord();
  try {
    int64_t next = m_company.asInteger("HCOUNTER") + 1;
    m_company.setInteger("HCOUNTER", next);
    m_company.post();
    return next;
  } catch (...) {
    m_company.cancel();
    throw;
  }
}

bool OrderCounter::giveBack(int64_t number) {
  editCompanyRecord();
  try {
    // Another draw since moved the counter, so the edit is cancelled and the number is kept.
    if (m_company.asInteger("HCOUNTER") != number) {
      m_company.cancel();
      return false;
    }
    m_company.setInteger("HCOUNTER", number - 1);
    m_company.post();
    return true;
  } catch (...) {
    m_company.cancel();
    throw;
  }
}

}  // namespace vantrel::orders
