/*
 * Builds the customer's status notice from an order. fillOrderTemplate swaps fixed placeholders
 * for order fields and supplied values. statusMeaning and statusLine turn status codes into text
 * through the LOOKUP table. notificationDue and recordNotificationSent compare SEND_EMAIL against
 * STATUS and copy STATUS over only after a send that did not fail, so each status is announced
 * once.
 */
#include "dispatch/notification.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <iterator>

#include "db/shared_routines.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/text.h"

namespace vantrel::dispatch {
namespace {

enum class Source { kOrder, kAttention, kStatus, kCompanyName, kCompanyPhone, kNotes };

struct Placeholder {
  const char* text;
  Source source;
  const char* field = nullptr;  // for kOrder
};

// Order matters: fillOrderTemplate applies entries top to bottom and may stop after the first n.
// With kAgentTemplatePlaceholders (24), it stops after %CO_PHONE%, leaving %SIGN_BY% through
// %CONTENTS% as typed. The table holds 30 entries.
constexpr Placeholder kPlaceholders[] = {
    {"%ATTENTION%", Source::kAttention},
    {"%ORDER_NUM%", Source::kOrder, "ORDER_NUM"},
    {"%PIK_NAME%", Source::kOrder, "PIK_NAME"},
    {"%PIK_STREET%", Source::kOrder, "PIK_STREET"},
    {"%PIK_CITY%", Source::kOrder, "PIK_CITY"},
    {"%PIK_STATE%", Source::kOrder, "PIK_STATE"},
    {"%PIK_ZIP%", Source::kOrder, "PIK_ZIP"},
    {"%PIK_COUNTRY%", Source::kOrder, "PIK_CTRY"},
    {"%PIK_CONTACT%", Source::kOrder, "PIK_CONTAC"},
    {"%PIK_PHONE%", Source::kOrder, "PIK_TELE"},
    {"%DEL_NAME%", Source::kOrder, "DEL_NAME"},
    {"%DEL_STREET%", Source::kOrder, "DEL_STREET"},
    {"%DEL_CITY%", Source::kOrder, "DEL_CITY"},
    {"%DEL_STATE%", Source::kOrder, "DEL_STATE"},
    {"%DEL_ZIP%", Source::kOrder, "DEL_ZIP"},
    {"%DEL_COUNTRY%", Source::kOrder, "DEL_CTRY"},
    {"%DEL_CONTACT%", Source::kOrder, "DEL_CONTAC"},
    {"%DEL_PHONE%", Source::kOrder, "DEL_TELE"},
    {"%PIECES%", Source::kOrder, "CNF_PIECES"},
    {"%WEIGHT%", Source::kOrder, "CRG_WEIGHT"},
    {"%UNIT%", Source::kOrder, "CNF_UNIT"},
    {"%STATUS%", Source::kStatus},
    {"%CO_NAME%", Source::kCompanyName},
    {"%CO_PHONE%", Source::kCompanyPhone},
    {"%SIGN_BY%", Source::kOrder, "SIGN_BY"},
    {"%SIGN_DATE%", Source::kOrder, "SIGN_DATE"},
    {"%SIGN_TIME%", Source::kOrder, "SIGN_TIME"},
    {"%COC_NOTES%", Source::kNotes},
    {"%PO_NUM%", Source::kOrder, "PO_NUM"},
    {"%CONTENTS%", Source::kOrder, "CONTENTS"},
};

std::string valueOf(const Placeholder& p, const TemplateValues& v) {
  switch (p.source) {
    case Source::kOrder:
      return v.order.asString(p.field);
    case Source::kAttention:
      return v.customerAttention;
    case Source::kStatus:
      return v.statusMeaning;
    case Source::kCompanyName:
      return v.companyName;
    case Source::kCompanyPhone:
      return v.companyPhone;
    case Source::kNotes:
      return v.custodyNotes;
  }
  // Reached only for a Source value outside the listed enumerators, which gives an empty
  // replacement.
  return {};
}

}  // namespace

std::string fillOrderTemplate(std::string text, const TemplateValues& values, size_t placeholders) {
  // The default size_t(-1) clamps to all 30 entries.
  const size_t count = std::min(placeholders, std::size(kPlaceholders));
  for (size_t i = 0; i < count; ++i)
    text = db::replaceAll(std::move(text), kPlaceholders[i].text, valueOf(kPlaceholders[i], values));
  return text;
}

std::optional<std::string> fileIgnoringCase(const std::string& folder, std::string_view name) {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const QDir dir(QString::fromStdString(folder));
  // Only file entries are compared, and the first case-insensitive match in listing order wins.
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry).toStdString();
  return std::nullopt;
}

std::optional<std::string> statusMeaning(engine::Database& database, std::string_view code) {
  // A blank code returns nothing without opening the table.
  if (engine::trimmedView(code).empty()) return std::nullopt;
  auto lookup = database.open("LOOKUP", {false, true});
  lookup->setIndex("TYPE");
  // The key is type "U" plus the trimmed code; MEANING is returned as stored, untrimmed.
  if (!lookup->findKey({engine::Value("U"), engine::Value(std::string(engine::trimmedView(code)))}))
    return std::nullopt;
  return lookup->asString("MEANING");
}

std::string statusLine(const std::optional<std::string>& last, const std::optional<std::string>& current) {
  std::string line;
  if (last) line = "Last Status: " + *last + "; ";
  // With neither meaning the line is empty; with only the last one, it ends in "; ".
  if (current) line += "Current Status: " + *current;
  return line;
}

std::string notificationSubject(std::string_view orderNum) {
  return "Shipment Notification Status " + std::string(orderNum);
}

bool notificationDue(const engine::Cursor& order, char emailOption) {
  if (emailOption == ' ' || emailOption == '\0') return false;
  std::string sent = order.asString("SEND_EMAIL");
  std::string status = order.asString("STATUS");
  // resize pads or cuts both values to two characters. So "D" and "D " match, and so do "DLV" and
  // "DL"; neither pair is due.
  sent.resize(2, ' ');
  status.resize(2, ' ');
  return sent != status;
}

bool recordNotificationSent(engine::Cursor& order, const SendOutcome& outcome) {
  // A failed send or an empty cursor leaves the order untouched, so the notice stays due.
  if (outcome.failed() || !order.hasRecord()) return false;
  // A cursor already in edit stays as it is; the caller posts the change with the order.
  if (order.state() == engine::CursorState::kBrowse) order.edit();
  order.setString("SEND_EMAIL", order.asString("STATUS"));
  return true;
}

}  // namespace vantrel::dispatch
