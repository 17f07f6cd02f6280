/*
 * Carries out the Prompt calls with Qt widgets. Each message or question builds a local
 * QMessageBox or QInputDialog and runs it modally with exec, and the anonymous-namespace helpers
 * map the Button and Icon enums to Qt's own values. Every box gets its parent from parentWidget,
 * which falls back to the active window when no parent was given or the given one is gone. Every
 * text goes through toQString, so the two line-break styles read alike. Notices open no box: they
 * go only to the handler set by setNoticeHandler.
 */
#include "ui/gui_prompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <map>

namespace vantrel::ui {

namespace {

QMessageBox::StandardButton standardButton(Button button) {
  switch (button) {
    case Button::kOk:
      return QMessageBox::Ok;
    case Button::kCancel:
      return QMessageBox::Cancel;
    case Button::kYes:
      return QMessageBox::Yes;
    case Button::kNo:
      return QMessageBox::No;
    case Button::kAbort:
      return QMessageBox::Abort;
    case Button::kRetry:
      return QMessageBox::Retry;
    case Button::kIgnore:
      return QMessageBox::Ignore;
  }
  // Reached only for a value outside the listed enumerators, since every case returns.
  return QMessageBox::NoButton;
}

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::kNone:
      return QMessageBox::NoIcon;
    case Icon::kInformation:
      return QMessageBox::Information;
    case Icon::kWarning:
      return QMessageBox::Warning;
    case Icon::kError:
      return QMessageBox::Critical;
    case Icon::kQuestion:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// An empty title falls back to the application's display name. The size is passed explicitly, so
// the view need not end in a NUL.
QString titleOr(std::string_view title) {
  return title.empty() ? QApplication::applicationDisplayName()
                       : QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

// Message texts break lines with "\r" (as the program's fixed texts are
// written) or "\n"; a NUL byte from the data would cut the box's text short.
QString toQString(std::string_view text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // CRLF is replaced before the lone CR. Done the other way round, each "\r\n" would become two
  // line breaks.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // U+2400 is the visible symbol for NUL, so the box shows the text whole instead of stopping at
  // the NUL.
  q.replace(QChar(u'\0'), QChar(0x2400));
  return q;
}

}  // namespace

GuiPrompt::GuiPrompt(QWidget* parent) : m_parent(parent) {}

// QPointer turns null once the given parent is destroyed, so a prompt that outlives its window
// uses whatever window is active at that moment, possibly none.
QWidget* GuiPrompt::parentWidget() const { return m_parent ? m_parent.data() : QApplication::activeWindow(); }

void GuiPrompt::message(Icon icon, std::string_view text, std::string_view title) {
  QMessageBox box(boxIcon(icon), titleOr(title), toQString(text), QMessageBox::Ok, parentWidget());
  box.exec();
}

Button GuiPrompt::ask(const Question& question) {
  // Starts with no buttons, so only those in question.buttons appear, in their listed order.
  QMessageBox box(boxIcon(question.icon), titleOr(question.title), toQString(question.text),
                  QMessageBox::NoButton, parentWidget());
  std::map<QAbstractButton*, Button> answers;
  for (Button button : question.buttons) {
    QPushButton* shown = box.addButton(standardButton(button));
    // The map ties each Qt button back to the enum, because clickedButton reports only the widget.
    answers[shown] = button;
    // If the default is not among the offered buttons, no default is set here.
    if (button == question.defaultButton) box.setDefaultButton(shown);
  }
  // Escape and the title bar's close answer Cancel, else No, else the default.
  for (Button escape : {Button::kCancel, Button::kNo, question.defaultButton}) {
    // Example: with Yes and No offered and Yes as default, Cancel is not found but No is, so
    // Escape answers No.
    auto found =
        std::find_if(answers.begin(), answers.end(), [&](const auto& a) { return a.second == escape; });
    if (found != answers.end()) {
      box.setEscapeButton(found->first);
      break;
    }
  }
  box.exec();
  // When clickedButton is null or not in the map, the question's default is returned instead.
  auto chosen = answers.find(box.clickedButton());
  return chosen != answers.end() ? chosen->second : question.defaultButton;
}

void GuiPrompt::notify(std::string_view text) {
  // Newlines become spaces so the notice stays on one status-bar line. With no handler installed,
  // the text is dropped.
  if (m_notices) m_notices(toQString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

std::optional<std::string> GuiPrompt::askText(std::string_view question, std::string_view initial,
                                              std::string_view title) {
  bool ok = false;
  QString text = QInputDialog::getText(parentWidget(), titleOr(title), toQString(question), QLineEdit::Normal,
                                       toQString(initial), &ok);
  // ok is false only when the dialog was cancelled, so an accepted empty line still returns an
  // empty string.
  if (!ok) return std::nullopt;
  // toStdString yields UTF-8, matching the fromUtf8 decoding of the inputs.
  return text.toStdString();
}

}  // namespace vantrel::ui
