// The Zip Code Lookup window.
#include "orders/windows/zip_lookup_window.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "db/data_module.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/search_box.h"

namespace vantrel::orders {
namespace {

// Entering a search box sorts by its key, from the first row, with the
// caret after what the box holds.
class EnterFilter : public QObject {
 public:
  // The filter is parented to the box, so Qt deletes it together with the box.
  EnterFilter(ui::IncrementalSearchBox* box, ui::DataSource& source, std::string tag)
      : QObject(box), m_box(box), m_source(source), m_tag(std::move(tag)) {}

  // On focus-in the shared cursor switches to this box's index and goes to its first row, so the
  // grid and all three boxes follow whichever box was entered last. Returning false lets the box
  // still receive the focus event itself.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      ui::runGuarded(m_source.prompt(), [this] {
        engine::Cursor& zipCodes = m_source.cursor();
        zipCodes.setIndex(m_tag);
        zipCodes.first();
      });
      m_box->end(false);
    }
    return false;
  }

 private:
  ui::IncrementalSearchBox* m_box;
  ui::DataSource& m_source;
  std::string m_tag;
};

}  // namespace

ZipLookupWindow::ZipLookupWindow(db::DataModule& data, QWidget* parent) : QWidget(parent) {
  setObjectName("TfrmZipCodeLookup");
  setWindowTitle(tr("Zip Code Lookup"));
  // The source is in explicit-edit mode and starts on its first row. The grid is read-only, so the
  // boxes only move the source.
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblZipSearch", "CITY"), data.prompt(),
                                              ui::DataSource::EditMode::kExplicitEdit);
  m_source->cursor().first();
  // A second cursor, on ZIPCODE and also set to the CITY index, is handed to the grid together
  // with the source.
  m_reader = data.database().open("ZIPCODE", {false, true});
  m_reader->setIndex("CITY");

  m_grid = new ui::DataGrid(*m_source, *m_reader,
                            {{"ZIP", tr("Zip Code")},
                             {"CITY", tr("City")},
                             {"STATE", tr("State")},
                             {"AREA_CODE", tr("Area Code")},
                             {"LATITUDE", tr("Latitude")},
                             {"LONGITUDE", tr("Longitude")}},
                            this);
  m_grid->setReadOnly(true);
  // Every box shares m_source and navigates into m_grid, so the grid must exist before makeBox
  // runs. The tag given here is the index its EnterFilter sorts by.
  auto makeBox = [this](const char* name, const char* tag) {
    auto* box = new ui::IncrementalSearchBox(*m_source, this);
    box->setObjectName(name);
    box->setUpperCase(true);
    box->setNavigationTarget(m_grid);
    box->installEventFilter(new EnterFilter(box, *m_source, tag));
    return box;
  };
  m_city = makeBox("edtCity", "CITY");
  m_zip = makeBox("edtZip", "ZIP");
  m_areaCode = makeBox("edtAreaCode", "AREA_CODE");

  auto* boxes = new QHBoxLayout;
  // Each caption gets its own form layout, so its label sits to the left of its box, and the three
  // pairs line up side by side.
  for (auto [caption, box] : {std::pair{tr("City:"), m_city}, std::pair{tr("Zip Code:"), m_zip},
                              std::pair{tr("Area Code:"), m_areaCode}}) {
    auto* form = new QFormLayout;
    form->addRow(caption, box);
    boxes->addLayout(form);
  }
  auto* close = new QPushButton(tr("&Close"), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  // Stretch factor 1 gives the grid all of the extra height.
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);
  resize(620, 420);
  // When this box receives focus, its EnterFilter resets the cursor to the CITY index and the
  // first row.
  m_city->setFocus();
}

// Defined here, where DataSource and Cursor are complete types, as the unique_ptr members require.
ZipLookupWindow::~ZipLookupWindow() = default;

// This is the same cursor that the search boxes move and the grid shows.
engine::Cursor& ZipLookupWindow::zipCodes() const { return m_source->cursor(); }

}  // namespace vantrel::orders
