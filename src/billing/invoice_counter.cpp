/*
 * InvoiceCounter reads and moves COMPANY.INV_NUM through the caller's company cursor, reading it
 * by its CounterRule. take locks the record through editCompanyRecord, works out the range, sets
 * the counter never below its stored value and posts. giveBack locks the record again and lowers
 * the counter only while it still holds what take set and the drop is real. Any failure inside an
 * edit cancels it and rethrows.
 */
#include "billing/invoice_counter.h"

#include <algorithm>

#include "db/edit_waiting.h"

namespace vantrel::billing {
namespace {
constexpr const char* kCounterField = "INV_NUM";
}  // namespace

InvoiceCounter::InvoiceCounter(engine::Cursor& company, CounterRule rule)
    : m_company(company), m_rule(rule) {}

void InvoiceCounter::editCompanyRecord() {
  db::editCompanyRecord(m_company,
                        "the company record is locked by another user; no invoice number was handed out");
}

int64_t InvoiceCounter::counterAfter(int64_t last) const {
  // With last = 5004, kLastUsed leaves 5004 and kNextToUse leaves 5005.
  return m_rule == CounterRule::kLastUsed ? last : last + 1;
}

int64_t InvoiceCounter::nextNumber() {
  m_company.first();
  // With no company record, the next number is 1 under kLastUsed and 0 under kNextToUse.
  if (!m_company.hasRecord()) return m_rule == CounterRule::kLastUsed ? 1 : 0;
  const int64_t stored = m_company.asInteger(kCounterField);
  return m_rule == CounterRule::kLastUsed ? stored + 1 : stored;
}

InvoiceRange InvoiceCounter::take(int count, int64_t requestedFirst) {
  InvoiceRange range;
  if (count <= 0) return range;
  editCompanyRecord();
  try {
    const int64_t stored = m_company.asInteger(kCounterField);
    // kLastUsed with 5000 stored and a count of 3 gives 5001..5003 and sets 5003. A typed first of
    // 4000 gives 4000..4002, and max keeps the counter at 5000.
    range.first =
        requestedFirst != 0 ? requestedFirst : (m_rule == CounterRule::kLastUsed ? stored + 1 : stored);
    range.count = count;
    range.counterSet = std::max(stored, counterAfter(range.last()));
    m_company.setInteger(kCounterField, range.counterSet);
    m_company.post();
    return range;
  } catch (...) {
    m_company.cancel();
    throw;
  }
}

bool InvoiceCounter::giveBack(const InvoiceRange& range, int64_t firstUnused) {
  if (range.empty() || firstUnused > range.last()) return false;
  editCompanyRecord();
  try {
    // Only a counter this run moved, and that nobody moved since, goes back.
    const int64_t before = counterAfter(firstUnused - 1);
    if (m_company.asInteger(kCounterField) != range.counterSet ||
        range.counterSet != counterAfter(range.last()) || before >= range.counterSet) {
      m_company.cancel();
      return false;
    }
    m_company.setInteger(kCounterField, before);
    m_company.post();
    return true;
  } catch (...) {
    m_company.cancel();
    throw;
  }
}

}  // namespace vantrel::billing
