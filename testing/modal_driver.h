// Answers the modal windows of a flow as they come up, one action per kind
// of window, until the flow is over: widget tests drive searches and
// dialogs that run their own event loop with it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantrel::testing {

class ModalDriver {
 public:
  // `act` answers one modal window and returns whether it knew it.
  explicit ModalDriver(std::function<bool(QWidget*)> act) : m_act(std::move(act)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == m_last) return;
      m_last = modal;
      // Acted on from a fresh call: the action may run a window of its own,
      // which the next tick answers.
      QTimer::singleShot(0, modal, [this, modal] {
        if (m_act(modal)) ++m_answered;
      });
    });
    m_timer.start(20);
  }
  int answered() const { return m_answered; }

 private:
  std::function<bool(QWidget*)> m_act;
  QTimer m_timer;
  QPointer<QWidget> m_last;
  int m_answered = 0;
};

}  // namespace vantrel::testing
