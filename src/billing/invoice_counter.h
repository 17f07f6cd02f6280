// The invoice counter: COMPANY.INV_NUM. Numbers are taken the way order
// numbers are: the company record is put into edit (which locks and
// re-reads it), advanced by the whole range a run needs and posted at
// once, so two desktops never hand out one invoice number twice. A range
// is given back only while the counter still holds what this run set.
//
// The workflows read the counter differently, and each keeps the rule its
// users see: single and multi invoices start at INV_NUM + 1 and leave the
// last number used in it; batch invoices start at INV_NUM itself and leave
// the last number used + 1.
#pragma once

#include <cstdint>

#include "engine/cursor.h"

namespace vantrel::billing {

enum class CounterRule {
  kLastUsed,   // INV_NUM holds the last number handed out (single, multi)
  kNextToUse,  // INV_NUM holds the next number to hand out (batch)
};

// Numbers first .. first + count - 1, and what INV_NUM was set to.
struct InvoiceRange {
  int64_t first = 0;
  int count = 0;
  int64_t counterSet = 0;

  int64_t last() const { return first + count - 1; }
  bool empty() const { return count <= 0; }
};

class InvoiceCounter {
 public:
  // company: a cursor on COMPANY.DBF.
  InvoiceCounter(engine::Cursor& company, CounterRule rule);

  // The number the next invoice would get, read without a lock: what a
  // window shows before the user confirms.
  int64_t nextNumber();

  // Takes `count` numbers. When `requestedFirst` is given (the user typed
  // "Next Invoice #"), the range starts there; otherwise at the counter as
  // re-read under the lock. The counter never moves backwards. Waits a
  // little while another desktop holds the company record; throws
  // engine::Error(kRecordLocked) when it stays locked.
  InvoiceRange take(int count, int64_t requestedFirst = 0);

  // Gives the numbers from `firstUnused` to the end of `range` back, only
  // while INV_NUM still equals what take() set. Returns whether it did.
  bool giveBack(const InvoiceRange& range, int64_t firstUnused);

 private:
  void editCompanyRecord();
  // INV_NUM after handing out numbers up to `last`.
  int64_t counterAfter(int64_t last) const;

  engine::Cursor& m_company;
  CounterRule m_rule;
};

}  // namespace vantrel::billing
