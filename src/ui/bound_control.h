// BoundControl: what every data-aware widget shares. It ties a widget to
// one field of a DataSource: shows the field's value whenever the cursor
// moves, is reset or changes state, asks the source for an edit before the
// user's first change, writes the control's text into the record buffer
// when the user leaves it, and carries the read-only state of the lock
// rule (no changes, blue text). A text the field refuses is told once, in
// the words of the box's caption. The wheel over a control without the
// focus scrolls the form instead of changing the value. The widgets are in
// bound_edits.h and bound_choices.h.
#pragma once

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "ui/data_source.h"

class QKeyEvent;
class QWidget;

namespace vantrel::ui {

class BoundControl {
 public:
  virtual ~BoundControl();
  BoundControl(const BoundControl&) = delete;
  BoundControl& operator=(const BoundControl&) = delete;

  DataSource* source() const { return m_source; }
  const std::string& fieldName() const { return m_fieldName; }
  QWidget* widget() const { return m_widget; }

  // Locked (read-only by the lock rule): the user cannot change the value
  // and the text shows blue.
  void setLocked(bool locked);
  bool isLocked() const { return m_locked; }
  // Not locked, the cursor is writable and the source still exists.
  bool canChange() const;
  // The control holds a change not yet written into the record buffer.
  bool hasPendingChange() const { return m_modified; }
  // What the user reads next to the control: its form label, a label that
  // names it as buddy, a check box's own text; else the field's name.
  QString caption() const;

 protected:
  // Throws engine::Error(kFieldNotFound) for a field the cursor lacks.
  BoundControl(QWidget* self, DataSource& source, std::string fieldName);
  // The derived constructor calls this last: shows the value and starts
  // following the cursor.
  void bind();

  const engine::FieldDefinition& field() const { return m_field; }
  // The field's value in the current record or edit buffer; null without a record.
  engine::Value value() const;
  engine::Cursor& boundCursor() const { return m_source->cursor(); }

  // Before the user's first change: false when the change must not happen.
  // A change refused by the lock rule is reported to the source.
  bool startChange();
  void markPending() { m_modified = true; }
  bool isShowing() const { return m_showing; }
  // Shows the field's value again, dropping the control's unwritten change.
  void refresh();
  // The user left the control: writes a change; a failure is shown through
  // the prompt, the text stays and the focus comes back.
  void commit();
  // A text the field cannot take, in the user's words (see storeTyped).
  void storeTypedText(const std::string& text);

  virtual void showValue() = 0;   // puts the field's value into the widget
  virtual void writeValue() = 0;  // puts the widget's value into the record buffer
  virtual void applyReadOnly(bool readOnly) = 0;

  // Keys that change the text of an edit box (characters, delete, cut, paste, undo).
  static bool isChangingKey(const QKeyEvent* event);

 private:
  friend class DataSource;
  // Writes the change; a text the field refuses is told once and ends in
  // engine::AbortOperation, so the caller stops without a second message.
  void writePending();
  void discardPending() { m_modified = false; }
  void sourceGone();
  void cursorChanged(engine::CursorEvent event);

  QWidget* m_widget;
  QPointer<DataSource> m_source;
  std::string m_fieldName;
  int m_fieldIndex = -1;
  engine::FieldDefinition m_field;
  bool m_locked = false;
  bool m_modified = false;
  bool m_showing = false;
  bool m_refusalTold = false;  // told, and the focus is not back yet
};

// Locks (read-only, blue) or unlocks every bound control under `root`,
// except the controls bound to the fields named in `except` (any case).
void setControlsLocked(QWidget& root, bool locked, const std::vector<std::string>& except = {});

}  // namespace vantrel::ui
