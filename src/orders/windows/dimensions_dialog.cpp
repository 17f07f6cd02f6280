// The "Dimensional Weights" dialog and its "More DIMS" grid.
#include "orders/windows/dimensions_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "engine/error.h"
#include "orders/windows/rating_window_support.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::orders {
namespace {

// Captions of the four parts of each line, in the order of DimensionParts and of grid columns 0 to
// 3.
constexpr const char* kPartCaptions[] = {"Pieces", "Length", "Width", "Height"};

// Trims the text and parses it as an integer. Empty or non-numeric text gives nullopt, while 0 and
// negative numbers are returned for the caller to judge.
std::optional<int> readFactor(const QLineEdit* box) {
  bool ok = false;
  int factor = box->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return factor;
}

}  // namespace

// result stays Rejected when building or running the dialog throws, because runGuarded shows the
// error instead of passing it on.
int runDimensions(OrderContext& ctx, bool locked, QWidget* parent) {
  int result = QDialog::Rejected;
  ui::runGuarded(ctx.data.prompt(), [&] {
    DimensionsDialog dialog(ctx, locked, parent);
    result = dialog.exec();
  });
  return result;
}

// --- DimensionsDialog ---

DimensionsDialog::DimensionsDialog(OrderContext& ctx, bool locked, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_locked(locked), m_order(ctx.data, "Hawb"), m_dims(ctx.data, "tblDims") {
  setObjectName("TDimWeightForm");
  setWindowTitle(tr("Dimensional Weights"));
  ui::Prompt& prompt = ctx.data.prompt();
  engine::Cursor& order = m_order.cursor();

  // A stored DIM_FACTOR below 1 is replaced by the company's domestic factor from the
  // recalculation settings.
  int factor = static_cast<int>(order.asInteger("DIM_FACTOR"));
  if (factor < 1) {
    factor = ctx.recalc.settings().domesticDimFactor;
    // The company's divisor is the order's from now on, unless the order may not change.
    bool started = order.state() == engine::CursorState::kBrowse;
    // An order already in edit gets the factor and is posted, which writes its other pending edits
    // as well. A browsing order is put in edit only if tryEdit succeeds; otherwise the factor is
    // shown but not stored.
    if (!locked && (!started || order.tryEdit())) {
      order.setInteger("DIM_FACTOR", factor);
      order.post();
    }
  }

  auto* lines = new QGridLayout;
  for (int part = 0; part < 4; ++part) lines->addWidget(new QLabel(tr(kPartCaptions[part]), this), 0, part);
  lines->addWidget(new QLabel(tr("Total"), this), 0, 4);
  for (int line = 0; line < kDimensionLines; ++line) {
    // Each stored line DIM_1 … DIM_n is split into pieces, length, width and height, one for each
    // of its four boxes.
    const DimensionParts parts = splitDimensionLine(order.asString("DIM_" + std::to_string(line + 1)));
    for (int part = 0; part < 4; ++part) {
      auto* box = new QLineEdit(QString::fromStdString(parts[size_t(part)]), this);
      box->setObjectName(QStringLiteral("edtDim%1%2").arg(line + 1).arg(part + 1));
      // Each part takes at most three characters.
      box->setMaxLength(3);
      box->setAlignment(Qt::AlignRight);
      m_parts[size_t(line)][size_t(part)] = box;
      lines->addWidget(box, line + 1, part);
      // Leaving a part recomputes only its own line, then the totals.
      onLeave(box, prompt, [this, line] { recalculate(line); });
    }
    auto* total = new QLineEdit(this);
    total->setObjectName(QStringLiteral("edtTotal%1").arg(line + 1));
    total->setReadOnly(true);
    total->setAlignment(Qt::AlignRight);
    m_lineTotals[size_t(line)] = total;
    lines->addWidget(total, line + 1, 4);
    // The total box is read-only, but leaving it still recomputes its line.
    onLeave(total, prompt, [this, line] { recalculate(line); });
    // A stored line that lineCubicInches rejects must not stop the dialog from opening, so it
    // counts as 0 for now.
    try {
      m_lineValues[size_t(line)] = lineCubicInches(parts);
    } catch (const engine::Error&) {
      m_lineValues[size_t(line)] = 0;  // reported when the line is computed again or saved
    }
    total->setText(QString::number(m_lineValues[size_t(line)]));
  }

  m_factor = new QLineEdit(QString::number(factor), this);
  m_factor->setObjectName("edtFactor");
  m_factor->setToolTip(tr("Enter the Dimensional Weight Factor\n(194 for Domestic, 166 for International)"));
  onLeave(m_factor, prompt, [this] { recalculate(-1); });
  m_cubicInches = new QLabel(this);
  m_cubicFeet = new QLabel(this);
  m_cubicMeters = new QLabel(this);
  m_dimWeight = new QLabel(this);
  auto* measures = new QGridLayout;
  measures->addWidget(new QLabel(tr("Factor:"), this), 0, 0);
  measures->addWidget(m_factor, 0, 1);
  measures->addWidget(new QLabel(tr("Cubic Inches:"), this), 1, 0);
  measures->addWidget(m_cubicInches, 1, 1);
  measures->addWidget(new QLabel(tr("Cubic Feet:"), this), 2, 0);
  measures->addWidget(m_cubicFeet, 2, 1);
  measures->addWidget(new QLabel(tr("Cubic Meters:"), this), 3, 0);
  measures->addWidget(m_cubicMeters, 3, 1);
  measures->addWidget(new QLabel(tr("Dim Weight:"), this), 4, 0);
  measures->addWidget(m_dimWeight, 4, 1);

  m_more = new QPushButton(tr("More"), this);
  m_more->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
  connect(m_more, &QPushButton::clicked, this, ui::guarded(prompt, [this] { openMoreDims(); }));
  connect(buttons, &QDialogButtonBox::accepted, this, &DimensionsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DimensionsDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_more);
  bottom->addStretch();
  bottom->addWidget(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Dimensions are in inches"), this));
  layout->addLayout(lines);
  layout->addLayout(measures);
  layout->addLayout(bottom);

  if (locked) {
    for (const auto& line : m_parts)
      for (QLineEdit* box : line) setBoxLocked(box, true);
    for (QLineEdit* box : m_lineTotals) setBoxLocked(box, true);
    setBoxLocked(m_factor, true);
  }
  // With -1 no line is recomputed; the grand total and the measures are filled in from the values
  // read above.
  recalculate(-1);
}

DimensionsDialog::~DimensionsDialog() = default;

std::array<DimensionParts, kDimensionLines> DimensionsDialog::typedLines() const {
  std::array<DimensionParts, kDimensionLines> lines;
  for (size_t line = 0; line < lines.size(); ++line)
    for (size_t part = 0; part < 4; ++part) lines[line][part] = m_parts[line][part]->text().toStdString();
  return lines;
}

// line is the index of a line to recompute from its boxes, or -1 to recompute only the grand
// total. The total is rebuilt from scratch on each call, as the extra tblDims rows plus every line
// value, so repeated calls never count a line twice.
void DimensionsDialog::recalculate(int line) {
  std::optional<int> factor = readFactor(m_factor);
  // A typed factor of 0 or less is reset to kDefaultDimFactor unless the order is locked. Text
  // that is not a number is left alone, and showMeasures then keeps the old figures.
  if (factor && *factor <= 0 && !m_locked) m_factor->setText(QString::number(kDefaultDimFactor));
  if (line >= 0) {
    try {
      m_lineValues[size_t(line)] = lineCubicInches(typedLines()[size_t(line)]);
    } catch (const engine::Error&) {
      // Focus moves to the bad line's pieces box before the error is passed on to be shown.
      m_parts[size_t(line)][0]->setFocus();
      throw;
    }
    m_lineTotals[size_t(line)]->setText(QString::number(m_lineValues[size_t(line)]));
  }
  m_total = extraDimensionsTotal(m_dims.cursor());
  for (int64_t value : m_lineValues) m_total += value;
  showMeasures();
}

void DimensionsDialog::showMeasures() {
  std::optional<int> factor = readFactor(m_factor);
  if (!factor || *factor <= 0) return;  // nothing to divide by yet: the figures stay
  const DimensionTotals totals = dimensionTotals(m_total, *factor);
  m_cubicInches->setText(QString::number(totals.cubicInches));
  // Cubic feet are shown with one decimal and cubic meters with two.
  m_cubicFeet->setText(QString::number(totals.cubicFeet, 'f', 1));
  m_cubicMeters->setText(QString::number(totals.cubicMeters, 'f', 2));
  m_dimWeight->setText(QString::number(totals.dimWeight));
}

void DimensionsDialog::openMoreDims() {
  // The More DIMS dialog works on the same tblDims cursor and is modal; recalculating afterwards
  // brings its rows into the total.
  MoreDimsDialog more(m_ctx, m_dims.cursor(), m_locked, this);
  more.exec();
  recalculate(-1);
}

void DimensionsDialog::accept() {
  // On a locked order, OK acts as Cancel and nothing is written.
  if (m_locked) {
    QDialog::reject();
    return;
  }
  ui::Prompt& prompt = m_ctx.data.prompt();
  bool saved = false;
  ui::runGuarded(prompt, [&] {
    // Every line is parsed from its boxes before the order is touched. A bad line therefore stops
    // the save with the record unchanged and focus on that line.
    const std::array<DimensionParts, kDimensionLines> lines = typedLines();
    for (size_t line = 0; line < lines.size(); ++line) {
      try {
        m_lineValues[line] = lineCubicInches(lines[line]);
      } catch (const engine::Error&) {
        m_parts[line][0]->setFocus();
        throw;
      }
    }
    std::optional<int> typed = readFactor(m_factor);
    // Only unreadable text is refused here; 0 or negative numbers go on to effectiveDimFactor.
    if (!typed) {
      m_factor->setFocus();
      throw engine::Error(engine::ErrorCode::kTypeMismatch, "'" + m_factor->text().toStdString() +
                                                                "' is not a valid dimensional weight factor");
    }
    const int factor = effectiveDimFactor(*typed);
    const int64_t extra = extraDimensionsTotal(m_dims.cursor());
    engine::Cursor& order = m_order.cursor();
    const bool started = order.state() == engine::CursorState::kBrowse;
    // When tryEdit fails, the locked-record warning is shown and saved stays false, so the dialog
    // stays open.
    if (started && !order.tryEdit()) {
      prompt.warning(ui::DataSource::kRecordLockedText);
      return;
    }
    try {
      order.setInteger("DIM_FACTOR", factor);
      saveDimensions(order, lines, extra, factor);
    } catch (...) {
      // An edit begun here is cancelled, so a failed save leaves the order as it was; an edit that
      // was already open beforehand is left as it is.
      if (started && order.state() != engine::CursorState::kBrowse) order.cancel();
      throw;
    }
    saved = true;
  });
  if (!saved) return;
  // Profit is recalculated only after a successful save; if the recalculation fails, the error is
  // shown but the dialog still closes as accepted.
  ui::runGuarded(prompt, [this] { m_ctx.recalc.recalcProfit(); });
  QDialog::accept();
}

// --- MoreDimsDialog ---

MoreDimsDialog::MoreDimsDialog(OrderContext& ctx, engine::Cursor& dims, bool locked, QWidget* parent)
    : QDialog(parent), m_locked(locked) {
  setObjectName("TfrmMoreDims");
  setWindowTitle(tr("More DIMS"));
  ui::Prompt& prompt = ctx.data.prompt();
  // A locked order gets explicit edit mode and an unlocked one gets auto-edit.
  m_source = std::make_unique<ui::DataSource>(
      dims, prompt, locked ? ui::DataSource::EditMode::kExplicitEdit : ui::DataSource::EditMode::kAutoEdit);
  // A second cursor on DIMS, linked to Hawb by ORDER_NUM, gives the grid the rows of the current
  // order to read.
  m_reader = ctx.data.database().open("DIMS", {false, true});
  m_reader->setIndex("ORDER_NUM");
  m_reader->setMasterLink(&ctx.data.cursor("Hawb"), "ORDER_NUM", "ORDER_NUM");
  m_grid = new ui::DataGrid(*m_source, *m_reader,
                            {{"PCS", tr("Pieces")},
                             {"LENGTH", tr("Length")},
                             {"WIDTH", tr("Width")},
                             {"HEIGHT", tr("Height")},
                             {"WEIGHT", tr("Weight")},
                             {"TOTAL", tr("Total"), 0, true}},
                            this);
  using ui::NavigatorButton;
  std::vector<NavigatorButton> buttons = {NavigatorButton::kFirst, NavigatorButton::kPrior,
                                          NavigatorButton::kNext, NavigatorButton::kLast};
  // Insert, delete, post and cancel are offered only when the order is not locked.
  if (!locked) {
    buttons.insert(buttons.end(), {NavigatorButton::kInsert, NavigatorButton::kDelete, NavigatorButton::kPost,
                                   NavigatorButton::kCancel});
  }
  m_navigator = new ui::RecordNavigator(*m_source, buttons, this);
  if (locked) {
    m_grid->setReadOnly(true);
    setBoxLocked(m_grid, true);
  }
  connect(m_source.get(), &ui::DataSource::changed, this,
          ui::guarded(prompt, [this](engine::CursorEvent event) {
            // Only field changes keep the row's TOTAL in step; other cursor events are ignored.
            if (event == engine::CursorEvent::kFieldChanged) followSizes();
          }));

  auto* close = new QPushButton(tr("&Close"), this);
  connect(close, &QPushButton::clicked, this, &MoreDimsDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_navigator);
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);
  resize(480, 300);
}

MoreDimsDialog::~MoreDimsDialog() = default;

void MoreDimsDialog::followSizes() {
  engine::Cursor& dims = m_source->cursor();
  // A browsing row is not being changed, so nothing is written.
  if (dims.state() == engine::CursorState::kBrowse) return;
  // For example, 2 pieces of 10 x 12 x 8 give 1920. TOTAL is written only when it differs, so if
  // that write reports another field change, the next call finds the total equal and stops.
  const int64_t total =
      dims.asInteger("PCS") * dims.asInteger("LENGTH") * dims.asInteger("WIDTH") * dims.asInteger("HEIGHT");
  if (dims.asInteger("TOTAL") != total) dims.setInteger("TOTAL", total);
}

// When unlocked, the pending row is posted and settleExtraDimensions gives the extra total; when
// locked, the total is only read. The dialog closes only when this ran without error, leaving
// m_extraTotal set.
void MoreDimsDialog::done(int result) {
  bool settled = ui::runGuarded(m_source->prompt(), [this] {
    engine::Cursor& dims = m_source->cursor();
    if (m_locked) {
      m_extraTotal = extraDimensionsTotal(dims);
      return;
    }
    m_source->post();
    m_extraTotal = settleExtraDimensions(dims);
  });
  if (settled) QDialog::done(result);
}

}  // namespace vantrel::orders
