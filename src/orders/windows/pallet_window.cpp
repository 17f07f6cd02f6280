// The Pallet Pricing notes.
#include "orders/windows/pallet_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "engine/codepage.h"
#include "orders/windows/rating_window_support.h"

namespace vantrel::orders {

// The window is parented to the top-level window of the given widget, not to the widget itself.
// The Qt::Tool flag makes it a separate, non-modal window that floats over that top-level window,
// so it can stay open beside the order form.
PalletWindow::PalletWindow(OrderContext& ctx, bool locked, QWidget* parent)
    : QWidget(parent ? parent->window() : nullptr, Qt::Tool) {
  setObjectName("TfrmPallet");
  setWindowTitle(tr("Pallet Pricing"));
  setAttribute(Qt::WA_DeleteOnClose);
  m_notes = new QPlainTextEdit(this);
  m_notes->setReadOnly(true);
  // existingDataFile gives an empty path when the file is missing. The empty check on the next
  // line stops the QFile from being opened with an empty name.
  const std::string path = existingDataFile(ctx.data, kFileName);
  QFile file(QString::fromStdString(path));
  if (!path.empty() && file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    // The file's bytes are decoded as cp1252 into UTF-8. In the test, the byte 0x80 comes back as
    // U+20AC.
    m_notes->setPlainText(
        QString::fromStdString(engine::cp1252ToUtf8({bytes.constData(), size_t(bytes.size())})));
  } else {
    m_notes->setPlainText(
        tr("No pallet pricing notes: %1 was not found in the data folder %2.")
            .arg(QString::fromLatin1(kFileName), QString::fromStdString(ctx.data.database().path())));
  }
  setBoxLocked(m_notes, locked);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_notes);
  resize(360, 300);
  // This runs after resize, so width() is already the new width. With a main frame at (100, 50)
  // that is 1000 wide and a width of 360, the window moves to x = 100 + 1000 − 360 − 20 = 720 and
  // y = 150.
  if (QWidget* main = parentWidget()) {
    const QRect frame = main->geometry();
    move(frame.x() + frame.width() - width() - 20, frame.y() + 100);
  }
}

}  // namespace vantrel::orders
