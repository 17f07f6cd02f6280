/*
 * Lists the vantrelctl commands, each with its name, usage line and run function. The report,
 * invoice and labels usages come from shared constants.
 */
#include "ctl/command.h"
#include "ctl/invoice_orders.h"

namespace vantrel::ctl {

const std::vector<Command>& commands() {
  // Built once, on the first call, and returned by reference. The entries keep the order written
  // here.
  static const std::vector<Command> all = {
      {"init", "init DIR [--demo]", runInit},
      {"verify", "verify DIR", runVerify},
      {"reindex", "reindex DIR", runReindex},
      {"repair", "repair DIR [TABLE]", runRepair},
      {"next-order-number", "next-order-number DIR", runNextOrderNumber},
      {"report", kReportUsage, runReport},
      {"sql", "sql DIR STATEMENT", runSql},
      {"recalc", "recalc DIR ORDER_NUM... | --all", runRecalc},
      {"backup", "backup DIR TARGET", runBackup},
      {"restore", "restore DIR SOURCE [--partial]", runRestore},
      {"update", "update DIR [--no-backup]", runUpdate},
      {"invoice", kInvoiceUsage, runInvoice},
      {"export-accounting",
       "export-accounting DIR --format iif|csv|tsv --out FILE [--from M/D/YYYY] [--to M/D/YYYY] [--mark]",
       runExportAccounting},
      {"labels", kLabelsUsage, runLabels},
  };
  return all;
}

}  // namespace vantrel::ctl
