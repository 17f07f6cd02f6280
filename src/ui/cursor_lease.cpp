/*
 * Implements the handle that pairs one pool acquire with exactly one release. A move hands over
 * the pool and cursor pointers and nulls them in the source, so only the live holder releases.
 */
#include "ui/cursor_lease.h"

#include <utility>

namespace vantrel::ui {

CursorLease::CursorLease(CursorPool& pool, std::string name, std::string_view index)
    : m_pool(&pool), m_name(std::move(name)), m_cursor(&pool.acquire(m_name)) {
  if (index.empty()) return;
  // The destructor does not run for an object whose constructor throws, so the acquire is undone
  // here before the error is rethrown.
  try {
    m_cursor->setIndex(index);
  } catch (...) {
    m_pool->release(m_name);
    throw;
  }
}

CursorLease::~CursorLease() { reset(); }

CursorLease::CursorLease(CursorLease&& other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)),
      m_name(std::move(other.m_name)),
      m_cursor(std::exchange(other.m_cursor, nullptr)) {}

CursorLease& CursorLease::operator=(CursorLease&& other) noexcept {
  if (this != &other) {
    reset();
    m_pool = std::exchange(other.m_pool, nullptr);
    m_name = std::move(other.m_name);
    m_cursor = std::exchange(other.m_cursor, nullptr);
  }
  return *this;
}

void CursorLease::reset() noexcept {
  if (m_pool) m_pool->release(m_name);
  m_pool = nullptr;
  m_cursor = nullptr;
}

}  // namespace vantrel::ui
