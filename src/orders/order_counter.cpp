#include "orders/order_counter.h"

#include <chrono>
#include <thread>

#include "engine/error.h"

namespace vantrel::orders {
namespace {
constexpr int kLockAttempts = 50;
constexpr auto kLockPause = std::chrono::milliseconds(100);
}  // namespace

OrderCounter::OrderCounter(engine::Cursor& company) : m_company(company) {}

void OrderCounter::editCompanyRecord() {
  m_company.first();
  if (!m_company.hasRecord())
    throw engine::Error(engine::ErrorCode::kNotPositioned, "the company record is missing");
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    if (m_company.tryEdit()) return;
    std::this_thread::sleep_for(kLockPause);
  }
  throw engine::Error(engine::ErrorCode::kRecordLocked,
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
