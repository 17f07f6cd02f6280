// DataSource: what the data-aware widgets of a window bind to. It wraps
// one cursor, repeats the cursor's changes as a Qt signal, and carries the
// source's editing rule: on an auto-edit source typing into a bound control
// puts the record into edit by itself (taking the record lock); on the
// other sources an edit must be started explicitly (navigator, window code).
// It also knows which numeric fields show the money format. Controls write
// their text into the record buffer when they are left; posting is the
// window's or the navigator's job, through post() here so a control's text
// not yet written goes with it. A source must not outlive its cursor:
// give it the lease when the cursor comes from a pool.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cursor.h"
#include "ui/cursor_lease.h"

namespace vantrel::ui {

class BoundControl;
class Prompt;

class DataSource : public QObject, private engine::CursorObserver {
  Q_OBJECT

 public:
  enum class EditMode { kAutoEdit, kExplicitEdit };

  DataSource(engine::Cursor& cursor, Prompt& prompt, EditMode mode = EditMode::kAutoEdit,
             QObject* parent = nullptr);
  // Keeps the cursor acquired for as long as the source lives.
  DataSource(CursorLease lease, Prompt& prompt, EditMode mode = EditMode::kAutoEdit,
             QObject* parent = nullptr);
  ~DataSource() override;

  engine::Cursor& cursor() const { return *m_cursor; }
  Prompt& prompt() const { return *m_prompt; }
  bool autoEdit() const { return m_mode == EditMode::kAutoEdit; }
  bool isEditing() const;  // the record is in edit or insert

  // Numeric fields (names in any case) shown as money, "###,###,##0.00".
  void setMoneyFields(const std::vector<std::string>& names);
  bool isMoney(std::string_view field) const;

  // A control is about to change a field: true when the record is being
  // edited or inserted, or this auto-edit source just put it into edit.
  // False, without a message, on a source that needs an explicit edit, a
  // read-only cursor or when there is no record; a lock held by another
  // user is shown through the prompt and gives false.
  bool beginTyping();
  // An explicit edit (navigator, window code): a refused lock is shown
  // through the prompt and gives false. True when already editing.
  bool edit();
  // Every bound control writes the text it holds and has not written yet
  // into the record buffer. Throws what setting a field throws.
  void updateRecord();
  // updateRecord, then posts when editing or inserting.
  void post();
  // Drops the controls' unwritten text and cancels a pending edit or insert.
  void cancel();

  static constexpr const char* kRecordLockedText =
      "This record is being edited by another user. Please try again later.";

 signals:
  void changed(engine::CursorEvent event);
  // The user tried to change a control that the lock rule holds read-only:
  // the window may say why (the control itself only refuses).
  void lockedChangeRefused(const std::string& field);

 private:
  friend class BoundControl;
  void attach(BoundControl* control);
  void detach(BoundControl* control);
  void cursorChanged(engine::Cursor& cursor, engine::CursorEvent event) override;

  std::optional<CursorLease> m_lease;  // destroyed after the observer is removed
  engine::Cursor* m_cursor;
  Prompt* m_prompt;
  EditMode m_mode;
  std::vector<std::string> m_moneyFields;
  std::vector<BoundControl*> m_controls;
};

}  // namespace vantrel::ui
