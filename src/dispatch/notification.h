// The customer's status notification: when one is due, the template
// EMAIL_NOTIFICATION.TXT filled from the order, the subject and status
// line, and SEND_EMAIL moving on only after a real send. Headless; one thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch/smtp_sender.h"

namespace vantrel::engine {
class Cursor;
class Database;
}  // namespace vantrel::engine

namespace vantrel::dispatch {

inline constexpr char kNotificationTemplate[] = "EMAIL_NOTIFICATION.TXT";

// What the placeholders stand for besides the order's own fields.
struct TemplateValues {
  const engine::Cursor& order;
  std::string customerAttention;  // ATTENTION of the order's customer
  std::string statusMeaning;      // MEANING of the order's status
  std::string companyName;
  std::string companyPhone;
  std::string custodyNotes;  // the order's chain-of-custody note
};

// Placeholders are replaced one after another in their fixed order; the
// agent template uses the first kAgentTemplatePlaceholders of them.
inline constexpr size_t kAgentTemplatePlaceholders = 24;
std::string fillOrderTemplate(std::string text, const TemplateValues& values,
                              size_t placeholders = static_cast<size_t>(-1));

// The file `name` in `folder`, its name matched without regard to case;
// nothing when there is none.
std::optional<std::string> fileIgnoringCase(const std::string& folder, std::string_view name);

// MEANING of status code `code` (lookup type "U"); nothing when it is not there.
std::optional<std::string> statusMeaning(engine::Database& database, std::string_view code);

// "Last Status: <meaning>; Current Status: <meaning>", each part left out
// when its code is not in the lookup.
std::string statusLine(const std::optional<std::string>& last, const std::optional<std::string>& current);
std::string notificationSubject(std::string_view orderNum);

// Mail is set up for notices (option position 12 is not blank, as the
// order form's status rule reads it) and the customer was not yet told of
// this status: the first two characters
// of SEND_EMAIL, blank-padded, differ from STATUS.
bool notificationDue(const engine::Cursor& order, char emailOption);

// After a send: SEND_EMAIL takes STATUS only when the mail went out (the
// server accepted it, or the desktop's mail program has it), the order put
// in edit for it and posted with the order. True when it was recorded.
bool recordNotificationSent(engine::Cursor& order, const SendOutcome& outcome);

}  // namespace vantrel::dispatch
