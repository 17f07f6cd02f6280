/*
 * Builds the About dialog: a large bold product label, the program table version, a fixed
 * connection type, the data folder from the context, a clickable link to the maker's page, and an
 * OK button that accepts the dialog. Every widget is parented to the dialog, so it is deleted
 * along with it.
 */
#include "app/about_box.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrel::app {
namespace {
constexpr const char* kMakerPage = "https://www.vantrel.example";
}

AboutBox::AboutBox(AppContext& context, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("About"));
  setObjectName("AboutBox");
  auto* layout = new QVBoxLayout(this);
  auto* product = new QLabel("Vantrel Scheduler", this);
  QFont f = product->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  product->setFont(f);
  layout->addWidget(product);
  layout->addWidget(new QLabel(QStringLiteral("Version %1").arg(kProgramTableVersion), this));
  layout->addWidget(new QLabel("Connection Type: Local", this));
  layout->addWidget(new QLabel("Data Directory: " + context.dataFolder, this));
  auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kMakerPage), this);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  // The slot keeps the context by reference, so the context must outlive the dialog. A link the
  // desktop fails to open is reported through the context's prompt.
  connect(link, &QLabel::linkActivated, this, [&context](const QString& url) {
    if (!QDesktopServices::openUrl(QUrl(url))) context.prompt.error(" Error Opening Link - Error # 1");
  });
  layout->addWidget(link);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace vantrel::app
