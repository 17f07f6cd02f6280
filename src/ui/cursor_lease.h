// Cursors held for the life of a window. A window acquires the shared
// cursors it needs when it opens and releases them when it closes; the
// pool (the data module) counts uses, opens a cursor at its first acquire
// and closes it, after posting a pending edit, at its last release.
// CursorLease is the RAII handle: one acquire in its constructor, the
// matching release in its destructor. Plain C++; one thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/cursor.h"

namespace vantrel::ui {

class CursorPool {
 public:
  virtual ~CursorPool() = default;
  // The named cursor, opened when this is its first use. Throws engine::Error.
  virtual engine::Cursor& acquire(std::string_view name) = 0;
  // Ends one use. Runs from destructors, so it must not throw: the pool
  // deals with a failing post of a pending edit itself.
  virtual void release(std::string_view name) noexcept = 0;
};

class CursorLease {
 public:
  // Acquires `name`; with an index tag, sets it after acquiring.
  CursorLease(CursorPool& pool, std::string name, std::string_view index = {});
  ~CursorLease();
  CursorLease(CursorLease&& other) noexcept;
  CursorLease& operator=(CursorLease&& other) noexcept;
  CursorLease(const CursorLease&) = delete;
  CursorLease& operator=(const CursorLease&) = delete;

  engine::Cursor& cursor() const { return *m_cursor; }
  engine::Cursor* operator->() const { return m_cursor; }
  const std::string& name() const { return m_name; }

 private:
  void reset() noexcept;

  CursorPool* m_pool;
  std::string m_name;
  engine::Cursor* m_cursor;
};

}  // namespace vantrel::ui
