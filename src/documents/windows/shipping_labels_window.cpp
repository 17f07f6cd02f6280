/*
 * Builds the Shipping Labels form and the six-box laser position dialog, and turns a Preview click
 * into one label run. preview checks the typed order against the HAWB table on the ORDER_NUM tag,
 * and goes once through the injected picker when the order is not found. The count is normalised
 * and written back, and the type is read from the combo. Laser asks for positions through the
 * replaceable asker. prepareLabelRun builds the request that the ReportRunner shows. Each run's
 * work folder is kept in m_work, and the destructor hands those folders to the runner so an open
 * preview can keep reading them.
 */
#include "documents/windows/shipping_labels_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/label_run.h"
#include "documents/report_runner.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/text.h"
#include "ui/prompt.h"

namespace vantrel::documents {

LaserPositionsDialog::LaserPositionsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Shipping Label Dialog");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Check where\nlabels should print"));
  auto* grid = new QGridLayout;
  for (int i = 0; i < 6; ++i) {
    m_boxes[static_cast<size_t>(i)] = new QCheckBox(QString("Label %1").arg(i + 1));
    m_boxes[static_cast<size_t>(i)]->setObjectName(QString("CB%1").arg(i + 1));
    m_boxes[static_cast<size_t>(i)]->setChecked(kDefaultLaserPositions[static_cast<size_t>(i)]);
    // Two boxes per row: box i goes to row i / 2, column i % 2. Labels 1, 3 and 5 form the left
    // column and 2, 4 and 6 the right; for example, i = 3 lands at row 1, column 1 as Label 4.
    grid->addWidget(m_boxes[static_cast<size_t>(i)], i / 2, i % 2);
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

LaserPositions LaserPositionsDialog::positions() const {
  LaserPositions p{};
  // Reads the boxes in array order, so element i reports Label i + 1.
  for (size_t i = 0; i < p.size(); ++i) p[i] = m_boxes[i]->isChecked();
  return p;
}

ShippingLabelsWindow::ShippingLabelsWindow(engine::Database& database, ReportRunner& runner,
                                           ui::Prompt& prompt, OrderPicker pick, const std::string& lastOrder,
                                           QWidget* parent)
    : QWidget(parent), m_database(database), m_runner(runner), m_prompt(prompt), m_pick(std::move(pick)) {
  setWindowTitle("Shipping Labels");
  // Closing deletes the window, so the destructor runs on Cancel as well as on the title bar
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  // The default asker shows a modal dialog and turns Cancel or closing into nullopt. Tests replace
  // it through setPositionsAsker.
  m_askPositions = [](QWidget* parent) -> std::optional<LaserPositions> {
    LaserPositionsDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.positions();
  };

  m_order = new QLineEdit(QString::fromStdString(lastOrder));
  m_order->setObjectName("Hawb_dat");
  m_order->setMaxLength(10);
  // Upper-cases user edits only. textEdited is not emitted for setText, so this handler does not
  // call itself. The cursor is restored because setText moves it to the end.
  connect(m_order, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = m_order->cursorPosition();
    m_order->setText(text.toUpper());
    m_order->setCursorPosition(at);
  });
  m_count = new QLineEdit("1");
  m_count->setObjectName("PagesWanted");
  m_type = new QComboBox;
  m_type->setObjectName("cbxLblType");
  for (const LabelTypeInfo& info : labelTypes()) m_type->addItem(info.name);
  // preview maps the chosen name back with labelTypeNamed, so item names must match labelTypes().
  m_type->setCurrentText(labelTypeInfo(kDefaultLabelType).name);
  m_suppress = new QCheckBox("Suppress HAWB#");
  m_suppress->setObjectName("ckbxSuppress");

  auto* searchButton = new QPushButton("&Search");
  searchButton->setObjectName("SearchBtn");
  // Disabled when no picker was given. search() checks m_pick again because preview calls it too.
  searchButton->setEnabled(bool(m_pick));
  connect(searchButton, &QPushButton::clicked, this, &ShippingLabelsWindow::search);
  auto* info = new QPushButton("Bar codes");
  info->setObjectName("SpeedButton1");
  info->setToolTip("Barcode fonts");
  connect(info, &QPushButton::clicked, this, [this] {
    m_prompt.info(
        "Bar codes are drawn as Code 39 by the program itself: no bar code font is needed.\r"
        "A bar code holds A-Z, 0-9, blank and - . $ / + %.",
        "Bar code labels");
  });
  auto* previewButton = new QPushButton("&Preview");
  previewButton->setObjectName("BtnOk");
  // As the default button, Preview runs when Enter is pressed in the form.
  previewButton->setDefault(true);
  connect(previewButton, &QPushButton::clicked, this, &ShippingLabelsWindow::preview);
  auto* cancel = new QPushButton("&Cancel");
  cancel->setObjectName("BtnCancel");
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);

  auto* form = new QFormLayout;
  auto* orderRow = new QHBoxLayout;
  orderRow->addWidget(m_order);
  orderRow->addWidget(searchButton);
  form->addRow("Order #", orderRow);
  form->addRow("# of Labels", m_count);
  form->addRow("Label Type", m_type);
  form->addRow("", m_suppress);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(info);
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

ShippingLabelsWindow::~ShippingLabelsWindow() {
  if (m_work.empty()) return;
  // A preview may outlive the window.
  auto* keeper = new QObject(&m_runner);
  // The lambda owns the moved list, and the connection keeps the lambda alive until the keeper
  // dies with the runner. Each shared work folder therefore lives as long as the runner does.
  connect(keeper, &QObject::destroyed, [work = std::move(m_work)] {});
}

bool ShippingLabelsWindow::orderOnFile(const std::string& order) {
  // An empty order is never on file and does not open the table.
  if (order.empty()) return false;
  auto orders = m_database.open("HAWB", {false, true});
  orders->setIndex("ORDER_NUM");
  return orders->findKey({engine::Value(order)});
}

void ShippingLabelsWindow::takeOrder(const std::string& order) {
  auto orders = m_database.open("HAWB", {false, true});
  orders->setIndex("ORDER_NUM");
  // An order the picker returned but the table lacks leaves the form unchanged.
  if (!orders->findKey({engine::Value(order)})) return;
  m_order->setText(QString::fromStdString(engine::trimmed(orders->asString("ORDER_NUM"))));
  // The order's pieces become the count; in the test, order 100002 with 8 pieces gives 8 labels.
  m_count->setText(QString::number(orders->asInteger("CNF_PIECES")));
}

void ShippingLabelsWindow::search() {
  if (!m_pick) return;
  // A cancelled picker returns nullopt and changes nothing.
  if (std::optional<std::string> chosen = m_pick(this)) takeOrder(engine::trimmed(*chosen));
}

void ShippingLabelsWindow::preview() {
  try {
    std::string order = engine::trimmed(m_order->text().toStdString());
    // An order that is not on file gets one trip through the search. If it is still missing
    // afterwards, for example because the picker was cancelled, preview returns without a message.
    if (!orderOnFile(order)) {
      search();
      order = engine::trimmed(m_order->text().toStdString());
      if (!orderOnFile(order)) return;
    }
    LabelJob job;
    job.orderNumber = order;
    job.count = normaliseLabelCount(m_count->text().toStdString());
    // Written back so the form shows the count that runs; "many" becomes 1.
    m_count->setText(QString::number(job.count));
    // An unknown type name falls back to the default type.
    job.type = labelTypeNamed(m_type->currentText().toStdString()).value_or(kDefaultLabelType);
    job.suppressOrderNumber = m_suppress->isChecked();
    if (job.type == LabelType::kLaser) {
      std::optional<LaserPositions> positions = m_askPositions(this);
      // Cancelling the positions dialog cancels the whole preview.
      if (!positions) return;
      job.laser = *positions;
    }
    LabelRun run = prepareLabelRun(m_database, m_runner.folders(), job);
    // The work folder is kept before the run starts, because the preview opened by run reads it
    // again for every page and copy.
    if (run.work) m_work.push_back(run.work);
    m_runner.run(run.request);
  } catch (const std::exception& e) {  // a LabelError, or a layout or table that cannot be read
    // Every failure above ends in one error prompt, and nothing runs.
    m_prompt.error(e.what(), "Shipping Labels");
  }
}

}  // namespace vantrel::documents
