/*
 * Validates and composes outgoing mail. parseRecipients splits the To box at commas and semicolons
 * outside quotes, splits each entry into display name and address, and checks the address as a
 * dot-atom local part with a hostname-style domain. checkMessage adds header-text, UTF-8 and
 * content-type checks for subject, body and attachments. composeMail repeats those checks, then
 * writes CRLF-ended headers and either one quoted-printable text part or a multipart/mixed body
 * whose attachments are read from disk and Base64-encoded. Every failure is a MailError with a
 * sentence naming the field at fault.
 */
#include "dispatch/mail_message.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "dispatch/mime_encoding.h"
#include "dispatch/web_address.h"
#include "engine/text.h"

namespace vantrel::dispatch {
namespace {

// Fields arrive blank-padded, and users type spaces and tabs around addresses.
constexpr std::string_view kBlanks = " \t";

// The limit is counted in bytes. Non-ASCII addresses are refused before this check, so bytes equal
// characters here.
constexpr size_t kMaxAddressLength = 254;
// A Subject line longer than this, counting its "Subject: " head, is written as encoded words
// rather than plain.
constexpr size_t kHeaderLineLength = 78;

std::string quotedForError(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every C0 control character counts, tab included, and so does DEL. A CR or LF therefore never
// reaches a header line.
bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Characters an unquoted local part may hold (RFC 5322 atext).
bool isAtext(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Letters, digits and hyphens only, with no hyphen at either end: "a-b" passes, while "-a" and ""
// fail.
bool isDomainLabel(std::string_view label) {
  if (label.empty() || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// Each part between dots is checked. A leading, trailing or doubled dot leaves an empty part,
// which both checkers refuse, so "a..b" fails.
bool isDotAtom(std::string_view text, bool (*partIsValid)(std::string_view)) {
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    // When no dot is left, the part runs to the end of the text.
    if (!partIsValid(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

void checkAddress(std::string_view address, std::string_view what) {
  auto fail = [&](const std::string& why) {
    throw MailError("The address " + quotedForError(address) + " in " + std::string(what) + " " + why);
  };
  if (address.empty()) throw MailError("An address in " + std::string(what) + " is empty.");
  if (!isAscii(address)) fail("has letters outside ASCII, which mail servers do not accept in addresses.");
  if (address.size() > kMaxAddressLength) fail("is longer than an address can be.");
  size_t at = address.find('@');
  // An address with no @ fails, and so does one with a second @.
  if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
    fail("is not a valid e-mail address (it needs one @ between the name and the domain).");
  bool localOk = isDotAtom(address.substr(0, at), [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return isAtext(c); });
  });
  if (!localOk) fail("is not a valid e-mail address (check the part before the @).");
  if (!isDotAtom(address.substr(at + 1), isDomainLabel))
    fail("is not a valid e-mail address (check the domain after the @).");
}

// Splits at commas and semicolons that are not inside a quoted display name.
std::vector<std::string_view> splitRecipients(std::string_view to) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < to.size(); ++i) {
    // A double quote toggles the quoted state, so a comma or semicolon inside a quoted display
    // name does not split the entry.
    if (to[i] == '"') quoted = !quoted;
    if (!quoted && (to[i] == ',' || to[i] == ';')) {
      parts.push_back(to.substr(start, i - start));
      start = i + 1;
    }
  }
  // The piece after the last separator is always added. A trailing comma yields an empty piece,
  // which parseRecipients skips.
  parts.push_back(to.substr(start));
  return parts;
}

std::string unquotedName(std::string_view name) {
  // Text not wrapped in double quotes is returned unchanged.
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return std::string(name);
  std::string out;
  for (size_t i = 1; i + 1 < name.size(); ++i) {
    // A backslash escapes the next character. A backslash right before the closing quote has
    // nothing to escape and is kept as text.
    if (name[i] == '\\' && i + 2 < name.size()) ++i;
    out += name[i];
  }
  return out;
}

// A display name as a header phrase: as it is when plain, quoted when it
// holds specials, encoded words when it is not ASCII.
std::string phrase(const std::string& name) {
  if (!isAscii(name)) return encodedWords(name);
  bool plain = std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || isAtext(c); }) &&
               name.find("=?") == std::string::npos;
  if (plain) return name;
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string formatAddress(const MailAddress& address) {
  if (address.displayName.empty()) return address.address;
  return phrase(address.displayName) + " <" + address.address + ">";
}

std::string unstructuredHeader(std::string_view name, const std::string& value) {
  std::string head = std::string(name) + ": ";
  // Readers drop blanks at either end of a header, so such a value is encoded to keep them.
  bool plain = isAscii(value) && head.size() + value.size() <= kHeaderLineLength &&
               value.find("=?") == std::string::npos &&
               (value.empty() || (value.front() != ' ' && value.back() != ' '));
  return head + (plain ? value : encodedWords(value, head.size())) + "\r\n";
}

std::string rfc5322Date(std::chrono::system_clock::time_point now) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC. For example, -18000 gives -300 minutes, and the format
  // below writes it as "-0500".
  long offsetMinutes = local.tm_gmtoff / 60;
  char sign = offsetMinutes < 0 ? '-' : '+';
  offsetMinutes = std::labs(offsetMinutes);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, sign, offsetMinutes / 60, offsetMinutes % 60);
  return buffer;
}

// Each byte becomes two lowercase hex digits, so randomHex(16) gives 32 characters.
std::string randomHex(size_t bytes) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    unsigned value = device() & 0xFF;
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0x0F];
  }
  return out;
}

std::string attachmentName(const MailAttachment& attachment) {
  return attachment.name.empty() ? attachment.file.filename().string() : attachment.name;
}

std::string lowerExtension(const std::string& name) {
  // The last dot decides, so "report.tar.GZ" gives "gz". A name without a dot gives "", which the
  // lookup maps to application/octet-stream.
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::string guessedContentType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"pdf", "application/pdf"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"htm", "text/html"},
      {"html", "text/html"},
      {"xml", "application/xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"zip", "application/zip"},
      {"rtf", "application/rtf"},
      {"xls", "application/vnd.ms-excel"},
      {"doc", "application/msword"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
  };
  std::string extension = lowerExtension(name);
  for (const auto& [ext, type] : kTypes)
    if (extension == ext) return type;
  return "application/octet-stream";
}

// Only a bare type/subtype passes. Parameters such as "; charset=..." fail, because neither ";"
// nor a space is a token character.
bool isContentType(std::string_view type) {
  auto isToken = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) ||
             std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
    });
  };
  size_t slash = type.find('/');
  return slash != std::string_view::npos && isToken(type.substr(0, slash)) && isToken(type.substr(slash + 1));
}

// A file-name parameter: quoted when plain ASCII, else RFC 2231 (UTF-8, percent-encoded).
std::string nameParameter(std::string_view key, const std::string& name) {
  // A plain name gives, for example, filename="a.pdf". Otherwise the RFC 2231 form
  // filename*=UTF-8'' is used with the name percent-encoded.
  bool plain = isAscii(name) && name.find_first_of("\"\\") == std::string::npos;
  if (plain) return std::string(key) + "=\"" + name + "\"";
  return std::string(key) + "*=UTF-8''" + percentEncode(name);
}

std::string readAttachment(const MailAttachment& attachment) {
  std::ifstream in(attachment.file, std::ios::binary);
  if (!in) throw MailError("The attachment " + quotedForError(attachment.file.string()) + " cannot be read.");
  std::ostringstream data;
  data << in.rdbuf();
  // Only a read failure sets bad, so an empty file is read as an empty string.
  if (in.bad())
    throw MailError("The attachment " + quotedForError(attachment.file.string()) + " cannot be read.");
  return std::move(data).str();
}

std::string textPart(const std::string& body) {
  std::string text = quotedPrintable(body);
  // The text part always ends in CRLF, so the boundary line that follows starts a line of its own.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  return "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
         text;
}

}  // namespace

void checkHeaderText(std::string_view text, std::string_view what) {
  if (hasControlCharacter(text))
    throw MailError(std::string(what) +
                    " contains a line break or another control character, which a mail header cannot carry.");
  if (!isValidUtf8(text)) throw MailError(std::string(what) + " is not valid UTF-8 text.");
}

MailAddress parseAddress(std::string_view text, std::string_view what) {
  checkHeaderText(text, what);
  // Only spaces and tabs are trimmed, since control characters were already refused above.
  std::string_view entry = engine::trimmedView(text, kBlanks);
  MailAddress result;
  // The last "<" is taken, and only when the entry ends with ">". substr(open + 1, size - open -
  // 2) drops both brackets, so "Name <addr>" gives the name "Name" and the address "addr".
  size_t open = entry.rfind('<');
  if (!entry.empty() && entry.back() == '>' && open != std::string_view::npos) {
    result.displayName = unquotedName(engine::trimmedView(entry.substr(0, open), kBlanks));
    result.address =
        std::string(engine::trimmedView(entry.substr(open + 1, entry.size() - open - 2), kBlanks));
  } else {
    result.address = std::string(entry);
  }
  checkAddress(result.address, what);
  return result;
}

std::vector<MailAddress> parseRecipients(std::string_view to) {
  const std::string_view what = "the To box";
  // The whole box is checked once with a capitalised label, then each entry is checked again with
  // the lower-case label used inside sentences.
  checkHeaderText(to, "The To box");
  std::vector<MailAddress> recipients;
  for (std::string_view entry : splitRecipients(to)) {
    if (engine::trimmedView(entry, kBlanks).empty()) continue;
    recipients.push_back(parseAddress(entry, what));
  }
  if (recipients.empty()) throw MailError("No To Address.  Not sending message.");
  return recipients;
}

void checkMessage(const MailMessage& message) {
  // The result is not kept; the call is made for the MailError it throws.
  parseRecipients(message.to);
  checkHeaderText(message.subject, "The subject");
  if (!isValidUtf8(message.body)) throw MailError("The message text is not valid UTF-8 text.");
  for (const MailAttachment& attachment : message.attachments) {
    std::string name = attachmentName(attachment);
    if (name.empty()) throw MailError("An attachment has no file name.");
    checkHeaderText(name, "The attachment name " + quotedForError(name));
    // An empty content type is allowed here; composeMail guesses one from the file name instead.
    if (!attachment.contentType.empty() && !isContentType(attachment.contentType))
      throw MailError("The attachment " + quotedForError(name) + " has an invalid content type " +
                      quotedForError(attachment.contentType) + ".");
  }
}

ComposedMail composeMail(const MailMessage& message, const MailAddress& from,
                         std::chrono::system_clock::time_point now) {
  checkMessage(message);
  checkHeaderText(from.displayName, "The sender name");
  checkAddress(from.address, "the sender address");

  ComposedMail mail;
  mail.from = from;
  // The recipients are parsed a second time, because checkMessage does not return its result.
  mail.recipients = parseRecipients(message.to);

  std::string to;
  for (const MailAddress& recipient : mail.recipients) {
    // Each further recipient goes on a folded continuation line that starts with a space.
    if (!to.empty()) to += ",\r\n ";
    to += formatAddress(recipient);
  }
  // The sender address has passed checkAddress, so it holds exactly one @ and the domain after it
  // names the Message-ID.
  std::string domain = from.address.substr(from.address.find('@') + 1);
  std::string& text = mail.text;
  text += "Date: " + rfc5322Date(now) + "\r\n";
  text += "From: " + formatAddress(from) + "\r\n";
  text += "To: " + to + "\r\n";
  text += unstructuredHeader("Subject", message.subject);
  text += "Message-ID: <" + randomHex(16) + "@" + domain + ">\r\n";
  text += "MIME-Version: 1.0\r\n";
  // Without attachments, the text part's own headers follow straight on from the message headers.
  if (message.attachments.empty()) {
    text += textPart(message.body);
    return mail;
  }

  // "=_" never occurs in quoted-printable or Base64 text, so no part can hold the boundary.
  std::string boundary = "=_vantrel_" + randomHex(16);
  text += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
  // The extra CRLF ends the text part before the next boundary line.
  text += "--" + boundary + "\r\n" + textPart(message.body) + "\r\n";
  for (const MailAttachment& attachment : message.attachments) {
    std::string name = attachmentName(attachment);
    std::string type = attachment.contentType.empty() ? guessedContentType(name) : attachment.contentType;
    text += "--" + boundary + "\r\n";
    text += "Content-Type: " + type + ";\r\n " + nameParameter("name", name) + "\r\n";
    text += "Content-Disposition: attachment;\r\n " + nameParameter("filename", name) + "\r\n";
    text += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Each file is read whole into memory here. An unreadable file throws after the headers are
    // already built, so no partial mail is returned.
    text += base64Lines(readAttachment(attachment));
  }
  // The closing boundary carries two trailing hyphens.
  text += "--" + boundary + "--\r\n";
  return mail;
}

}  // namespace vantrel::dispatch
