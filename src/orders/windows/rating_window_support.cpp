/*
 * Helpers shared by the rating windows. orderSource leases the Hawb cursor and reads its money
 * fields from the catalog, then hands both to a new DataSource. existingDataFile resolves a name
 * in the data folder through the engine's file system. onLeave attaches a LeaveFilter to a box,
 * which queues the action after a real loss of focus. setBoxLocked gives unbound boxes the locked
 * look.
 */
#include "orders/windows/rating_window_support.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "db/cursor_catalog.h"
#include "engine/file_system.h"
#include "ui/bound_control.h"
#include "ui/cursor_lease.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

class LeaveFilter : public QObject {
 public:
  // The box is the filter's QObject parent, so the filter is deleted together with the box.
  LeaveFilter(QWidget* box, ui::Prompt& prompt, std::function<void()> action, ui::BoundControl* bound)
      : QObject(box), m_box(box), m_prompt(prompt), m_action(std::move(action)), m_bound(bound) {}

  bool eventFilter(QObject*, QEvent* event) override {
    // The filter always returns false, so the box still receives every event, including this
    // FocusOut.
    if (event->type() != QEvent::FocusOut) return false;
    // Focus that goes to a popup, or away with the whole window (a message
    // box, another program), has not left the box.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
    // Queued: the box writes its text when it handles the same event.
    QTimer::singleShot(0, m_box, [this] {
      // A change still pending on the bound control means its text was not written into the
      // record. The action is skipped so it does not run on stale data.
      if (m_bound && m_bound->hasPendingChange()) return;
      ui::runGuarded(m_prompt, m_action);
    });
    return false;
  }

 private:
  QWidget* m_box;
  ui::Prompt& m_prompt;
  std::function<void()> m_action;
  ui::BoundControl* m_bound;
};

}  // namespace

std::unique_ptr<ui::DataSource> orderSource(OrderContext& ctx) {
  ui::CursorLease lease(ctx.data, "Hawb");
  // The money fields are read from the cursor before the lease is moved into the source, because
  // the lease is not used after the move.
  std::vector<std::string> money = db::moneyFields(lease.cursor());
  auto source = std::make_unique<ui::DataSource>(std::move(lease), ctx.data.prompt());
  source->setMoneyFields(money);
  return source;
}

std::string existingDataFile(db::DataModule& data, const std::string& name) {
  engine::FileSystem& fs = data.database().fileSystem();
  std::string path = engine::resolvePath(fs, data.database().path(), name);
  return fs.exists(path) ? path : std::string();
}

void onLeave(QWidget* box, ui::Prompt& prompt, std::function<void()> action, ui::BoundControl* bound) {
  box->installEventFilter(new LeaveFilter(box, prompt, std::move(action), bound));
}

void setBoxLocked(QWidget* box, bool locked) {
  // Only a QLineEdit becomes read-only here. Other widgets, such as the pallet notes or the zone
  // combo, only get the colours, so their windows lock or disable them separately.
  if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->setReadOnly(locked);
  QPalette palette = box->palette();
  // Unlocking takes the colours from a default-constructed QPalette, not from the box's earlier
  // palette.
  palette.setColor(QPalette::Text, locked ? QColor(Qt::blue) : QPalette().color(QPalette::Text));
  palette.setColor(QPalette::WindowText, locked ? QColor(Qt::blue) : QPalette().color(QPalette::WindowText));
  box->setPalette(palette);
}

}  // namespace vantrel::orders
