/*
 * Builds the report request for one run of shipping labels for one order. prepareLabelRun finds
 * the order in HAWB by its trimmed number and works out every label's bar code text before
 * anything is written. It then fills the request with the company and service formulas. The Custom
 * layout selects the order directly and is run once per label. Every other layout gets a
 * LabelWorkFolder holding a fresh work table with one row per label, and that table becomes the
 * request's only table. The returned LabelRun shares ownership of the folder, so the table lasts
 * until the last holder lets go.
 */
#include "documents/label_run.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "db/lookup_meaning.h"
#include "documents/formula.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::documents {
namespace {

// Appends to two parallel lists, so formulaNames[i] always pairs with formulaValues[i]; a name
// given twice is simply appended twice.
void addFormula(ReportRequest& request, const char* name, std::string value) {
  request.formulaNames.push_back(name);
  request.formulaValues.push_back(std::move(value));
}

// The company values every layout prints, and the service description.
void addOrderTexts(ReportRequest& request, engine::Database& database, const engine::Cursor& order) {
  // Only the first COMPANY record is read; the open flags are passed as they stand.
  auto company = database.open("COMPANY", {false, true});
  company->first();
  // With an empty table, or a cursor already past its end, all five company formulas become empty
  // literals instead of the run failing.
  const bool have = company->hasRecord() && !company->eof();
  for (const char* field : {"CO_NAME", "CO_STREET", "CO_CITY", "CO_STATE", "CO_PHONE"})
    addFormula(request, field, formulaLiteral(have ? company->asString(field) : ""));
  // The service text is SERV_REQU looked up under the "S" code list; when the lookup gives nothing
  // the value is empty, and it is written as a single-quoted literal.
  addFormula(request, "SvcReqText",
             formulaLiteral(db::lookupMeaning(database, "S", order.asString("SERV_REQU")).value_or(""),
                            QuoteStyle::kSingle));
}

// The bar code of each label, checked before anything prints; empty texts
// for the layouts without one.
std::vector<std::string> barcodeTexts(const LabelJob& job, const engine::Cursor& order, int labels) {
  // Holds one slot per label at index sequence-1; layouts other than Thermal and Forward Air keep
  // empty text in every slot.
  std::vector<std::string> texts(static_cast<size_t>(labels));
  for (int sequence = 1; sequence <= labels; ++sequence) {
    std::string& text = texts[static_cast<size_t>(sequence - 1)];
    // Thermal labels all carry the same order number, while each Forward Air label's text is built
    // from origin, air waybill number and its 1-based sequence, so every piece differs.
    if (job.type == LabelType::kThermal) text = order.asString("ORDER_NUM");
    if (job.type == LabelType::kForwardAir)
      text = forwardAirBarcodeText(order.asString("ORIGIN"), order.asString("AIR_AWBNUM"), sequence);
    // The first text Code 39 cannot carry stops the whole run with code39Problem's message, before
    // any work folder exists; empty texts are checked too.
    if (std::string problem = code39Problem(text); !problem.empty()) throw LabelError(problem);
  }
  return texts;
}

}  // namespace

LabelWorkFolder::LabelWorkFolder() {
  // mkdtemp rewrites the trailing XXXXXX in place and creates the directory, so the buffer must be
  // writable and afterwards holds the final, unique name.
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-labels-XXXXXX").string();
  // On failure the error names the temp directory, and no folder is recorded, so the destructor
  // never runs on a half-made object.
  if (!::mkdtemp(pattern.data()))
    throw engine::Error(engine::ErrorCode::kIo, "cannot make a folder for the label run under " +
                                                    std::filesystem::temp_directory_path().string());
  m_path = pattern;
}

// Deletes the folder and the work table inside it; the error_code overload keeps a failed removal
// from throwing out of the destructor.
LabelWorkFolder::~LabelWorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

// Order of steps matters: look up the order, check every bar code, and only then create the
// folder, so a rejected job leaves nothing on disk.
LabelRun prepareLabelRun(engine::Database& database, const ReportFolders& folders, const LabelJob& job) {
  auto orders = database.open("HAWB", {false, true});
  orders->setIndex("ORDER_NUM");
  // Blanks around the typed number are trimmed, so " 100001 " finds order 100001; an empty key is
  // rejected without searching.
  const std::string key = engine::trimmed(job.orderNumber);
  if (key.empty() || !orders->findKey({engine::Value(key)}))
    throw LabelError("Order # " + key + " was not found.");
  // One row per label (per sheet row for "Laser": three to a sheet).
  const int labels = job.type == LabelType::kLaser ? job.count * 3 : job.count;
  // Custom needs no bar codes. Example: Laser with count 2 gives 6 rows and 6 empty text slots;
  // Thermal with count 3 gives 3 slots.
  const std::vector<std::string> barcodes =
      job.type == LabelType::kCustom ? std::vector<std::string>{} : barcodeTexts(job, *orders, labels);

  const LabelTypeInfo& info = labelTypeInfo(job.type);
  LabelRun run;
  ReportRequest& request = run.request;
  // The report file is picked from the folders by the layout's stem; the Custom window title shows
  // which file was chosen.
  request.reportFile = chooseReportFile(folders, info.stem);
  addOrderTexts(request, database, *orders);

  // Custom returns before any work folder is made; copies and runs both equal the count.
  if (job.type == LabelType::kCustom) {
    request.windowTitle = "Custom Shipping Label - " + request.reportFile;
    request.copies = job.count;
    // The selection uses the stored ORDER_NUM rather than the typed key, so the literal has no
    // stray blanks.
    request.selection = "{Hawb.ORDER_NUM} = " + formulaLiteral(orders->asString("ORDER_NUM"));
    run.runs = job.count;
    return run;
  }

  request.windowTitle = std::string(info.name) + " Shipping Labels - " + request.reportFile;
  // Formula values are formula text: a bare True or False and a plain number literal.
  addFormula(request, "SuppressHawb", job.suppressOrderNumber ? "True" : "False");
  addFormula(request, "LabelCount", std::to_string(job.count));

  // The folder is made only here, after every check has passed.
  run.work = std::make_shared<LabelWorkFolder>();
  engine::Database work(run.work->path());
  // The field list gives each column's type and width as the work database expects them.
  work.createTable(kLabelWorkTable,
                   "ORDER_NUM C10; SEQ N6,0; BARCODE C40; SHOW_LEFT L; SHOW_RIGHT L; SHEET_END L");
  {
    // The inner scope closes the rows cursor when the loop is done, before the table's path is
    // handed to the request.
    auto rows = work.open(kLabelWorkTable, {true, false});
    for (int sequence = 1; sequence <= labels; ++sequence) {
      rows->append();
      rows->setString("ORDER_NUM", orders->asString("ORDER_NUM"));
      rows->setInteger("SEQ", sequence);
      rows->setString("BARCODE", barcodes[static_cast<size_t>(sequence - 1)]);
      // Column 0 is the left position and column 1 the right one on this row, as
      // laserPositionPrints decides from the ticked positions.
      rows->setBool("SHOW_LEFT", laserPositionPrints(job.laser, sequence, 0));
      rows->setBool("SHOW_RIGHT", laserPositionPrints(job.laser, sequence, 1));
      // Every third row ends a sheet: rows 3, 6, 9 and so on. The flag is written for every
      // layout, not only Laser.
      rows->setBool("SHEET_END", sequence % 3 == 0);
      rows->post();
    }
  }
  // The request reads only the work table, named by its full path inside the run's folder.
  request.tableNames = {work.tablePath(kLabelWorkTable)};
  return run;
}

}  // namespace vantrel::documents
