/*
 * Sends one composed mail through libcurl's SMTP support and turns the result into a SendOutcome
 * with a sentence for the user. send() first checks the port, host and sender and composes the
 * message, so bad input fails before any connection. It then builds the recipient list, sets the
 * transfer options and runs one blocking curl_easy_perform. During the transfer, onDebug splits
 * libcurl's trace into lines for a Transcript, which reports progress and records the server's
 * refusal and any refused recipient, while onRead streams the composed text from an Upload. On
 * failure, failureText combines the curl code with what the Transcript recorded.
 */
#include "dispatch/smtp_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace vantrel::dispatch {
namespace {

// libcurl's global setup runs once per process, on the first send, even when several threads start
// sends at once.
std::once_flag curlInitialised;

// Lets unique_ptr free both the easy handle and the recipient list with the matching libcurl call.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Returns the first space-separated word in upper case, so "rcpt TO:<a@b>" gives "RCPT". A line
// without a space is taken whole.
std::string upperWord(std::string_view line) {
  std::string word(line.substr(0, line.find(' ')));
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return word;
}

// Strips every trailing CR and LF, so "250 OK\r\n" becomes "250 OK".
std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// Turns libcurl's record of the SMTP exchange into progress lines and
// remembers what the server refused. Everything between an AUTH command
// and the server's final answer to it is dropped unseen: the client's
// lines there carry the password.
class Transcript {
 public:
  Transcript(const SmtpSettings& settings, const SendProgress& progress)
      : m_settings(settings), m_progress(progress) {}

  // Only libcurl's note on the negotiated TLS session is shown, with its prefix replaced by
  // "Secure connection: ". All other info text is dropped.
  void text(std::string_view line) {
    constexpr std::string_view kTls = "SSL connection using ";
    if (line.substr(0, kTls.size()) == kTls)
      report("Secure connection: " + std::string(line.substr(kTls.size())));
  }

  void sent(std::string_view line) {
    // While the login runs nothing is examined, so m_command stays AUTH and the lines carrying
    // credentials never reach a report.
    if (m_inLogin) return;
    std::string verb = upperWord(line);
    if (verb == "AUTH") {
      m_inLogin = true;
      // The mechanism is the first word after AUTH: "AUTH PLAIN <data>" reports "(PLAIN)" and
      // never the data. The min keeps a bare "AUTH" from starting past the end; rest is then empty
      // and the report shows "()".
      std::string_view rest = line.substr(std::min(line.size(), verb.size() + 1));
      report("Logging in as " + m_settings.user + " (" + std::string(rest.substr(0, rest.find(' '))) + ")");
    } else if (verb == "STARTTLS") {
      report("Starting a secure connection (STARTTLS)");
    } else if (verb == "MAIL") {
      report("Sender: " + m_settings.fromAddress);
    } else if (verb == "RCPT") {
      // The address between the angle brackets is kept until the reply comes, so "RCPT TO:<a@b>"
      // gives a@b. Without both brackets the whole line is kept.
      size_t open = line.find('<');
      size_t close = line.find('>', open);
      m_recipient = open == std::string_view::npos || close == std::string_view::npos
                        ? std::string(line)
                        : std::string(line.substr(open + 1, close - open - 1));
    } else if (verb == "DATA") {
      report("Sending the message");
    }
    // The last command sent decides how received() reads the next reply.
    m_command = verb;
  }

  void received(std::string_view line) {
    // Continuation lines of a multi-line reply, such as "250-SIZE", are skipped. Only the final
    // line (a space after the code) or a line shorter than four characters counts.
    bool finalLine = line.size() < 4 || line[3] == ' ';
    if (!finalLine || line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0]))) return;
    // For "535 5.7.8 ..." this gives 535. Replies in the 2xx and 3xx ranges count as positive.
    int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    bool positive = code / 100 == 2 || code / 100 == 3;
    if (m_inLogin) {
      // 334 is the server's next login challenge, so the login goes on. Any other code ends the
      // login: 2xx as success, anything else as a refusal.
      if (code == 334) return;
      m_inLogin = false;
      if (code / 100 == 2) {
        report("Logged in");
      } else {
        refuse(line);
      }
      return;
    }
    // No command has been sent yet, so this reply is the server's greeting.
    if (m_command.empty()) {
      if (positive) report("Connected: " + std::string(line));
    } else if (m_command == "RCPT") {
      if (positive) {
        report("Recipient accepted: " + m_recipient);
      } else {
        // Kept for failureText, which names the refused recipient ahead of any curl code.
        m_refusedRecipient = m_recipient;
      }
    } else if (m_command == "DATA" && code / 100 == 2) {
      report("Message accepted: " + std::string(line));
    }
    // Any reply outside 2xx and 3xx becomes the refusal, and the latest one wins.
    if (!positive) {
      refuse(line);
    } else if (m_command == "HELO") {
      m_refusal.clear();  // the server refused EHLO but takes HELO
    }
  }

  const std::string& refusal() const { return m_refusal; }
  const std::string& refusedRecipient() const { return m_refusedRecipient; }

 private:
  void report(const std::string& line) const {
    if (m_progress) m_progress(line);
  }
  void refuse(std::string_view line) {
    m_refusal = std::string(line);
    report("Server refused: " + m_refusal);
  }

  // These are references, so a Transcript must not outlive the settings and progress callback it
  // was built with. send() keeps all three in one scope.
  const SmtpSettings& m_settings;
  const SendProgress& m_progress;
  std::string m_command;
  bool m_inLogin = false;
  std::string m_recipient;
  std::string m_refusedRecipient;
  std::string m_refusal;
};

// A chunk may hold several lines or end without a line end; each piece is handled as one line. The
// callback returns 0 in every case, as libcurl expects.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto& transcript = *static_cast<Transcript*>(user);
  std::string_view chunk(data, size);
  while (!chunk.empty()) {
    size_t end = chunk.find('\n');
    std::string_view line = withoutLineEnd(chunk.substr(0, end));
    chunk = end == std::string_view::npos ? std::string_view() : chunk.substr(end + 1);
    switch (type) {
      case CURLINFO_TEXT:
        transcript.text(line);
        break;
      case CURLINFO_HEADER_OUT:
        transcript.sent(line);
        break;
      case CURLINFO_HEADER_IN:
        transcript.received(line);
        break;
      default:
        return 0;  // message data and TLS records are not shown
    }
  }
  return 0;
}

// Holds the composed text by reference, plus the count of bytes already handed to libcurl.
struct Upload {
  const std::string& text;
  size_t offset = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
  auto& upload = *static_cast<Upload*>(user);
  // Copies at most size*count bytes. Once the offset reaches the end it returns 0, which ends the
  // upload.
  size_t n = std::min(size * count, upload.text.size() - upload.offset);
  std::copy_n(upload.text.data() + upload.offset, n, buffer);
  upload.offset += n;
  return n;
}

// The host as it goes into the URL; IPv6 addresses in brackets.
std::string urlHost(const std::string& host) {
  // Only letters, digits, '.', '-' and ':' pass, so an empty host or one with other characters
  // never reaches the URL. For example, "::1" becomes "[::1]" and "mail.example.com" stays as it
  // is.
  bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
  });
  if (!plain) throw MailError("The mail server name \"" + host + "\" in the company setup is not valid.");
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

// An empty reply address fails before parsing. A parsed address without a display name takes
// fromName.
MailAddress senderOf(const SmtpSettings& settings) {
  if (settings.fromAddress.empty())
    throw MailError(
        "No sender address: fill in the reply address of the mail settings in the company setup.");
  MailAddress from = parseAddress(settings.fromAddress, "the sender address");
  if (from.displayName.empty()) from.displayName = settings.fromName;
  return from;
}

// Picks the main sentence from the refused recipient first, otherwise from the curl code. It then
// appends the recorded refusal if there is one, otherwise libcurl's error detail. For example, a
// wrong password gives the login sentence, then " The server answered: 535 ...", then " The mail
// was not sent."
std::string failureText(CURLcode code, const SmtpSettings& settings, const Transcript& transcript,
                        const char* curlDetail) {
  std::string server = settings.host + ":" + std::to_string(settings.port);
  std::string text;
  if (!transcript.refusedRecipient().empty()) {
    text = "The mail server refused the recipient " + transcript.refusedRecipient() + ".";
  } else {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
        text = "The mail server " + settings.host +
               " cannot be found: check the server name in the company setup.";
        break;
      case CURLE_COULDNT_CONNECT:
        text = "No connection to the mail server " + server +
               ": the server is down, the port is wrong or a firewall blocks it.";
        break;
      case CURLE_OPERATION_TIMEDOUT:
        text = "The mail server " + server + " did not answer in time.";
        break;
      case CURLE_LOGIN_DENIED:
        text = "The mail server refused the login of " + settings.user +
               ": check the account and password in the company setup.";
        break;
      case CURLE_USE_SSL_FAILED:
        text =
            "The mail server " + server +
            " offers no secure connection (STARTTLS), so the password was not sent. Use the server's secure "
            "port, or allow plain-text login in the company setup if the server is on a trusted network.";
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
        text = "The certificate of the mail server " + server + " is not trusted, so nothing was sent to it.";
        break;
      case CURLE_SSL_CONNECT_ERROR:
        text = "The secure connection to the mail server " + server + " failed.";
        break;
      default:
        // Codes not listed depend on whether the server refused anything during the exchange.
        text = transcript.refusal().empty() ? "The connection to the mail server " + server + " failed."
                                            : "The mail server refused the mail.";
        break;
    }
  }
  if (!transcript.refusal().empty()) {
    text += " The server answered: " + transcript.refusal() + ".";
  } else if (curlDetail[0] != '\0') {
    text += " Details: " + std::string(withoutLineEnd(curlDetail)) + ".";
  }
  return text + " The mail was not sent.";
}

}  // namespace

SmtpSender::SmtpSender(SmtpSettings settings) : m_settings(std::move(settings)) {}

SendOutcome SmtpSender::send(const MailMessage& message, const SendProgress& progress) const {
  const SmtpSettings& s = m_settings;
  ComposedMail mail;
  std::string url;
  try {
    // The port check, urlHost and composing throw MailError. Catching it here makes bad settings
    // or input fail before any connection and without a single progress line.
    if (s.port < 1 || s.port > 65535) throw MailError(kInvalidSmtpPort);
    url = (s.implicitTls ? "smtps://" : "smtp://") + urlHost(s.host) + ":" + std::to_string(s.port);
    mail = composeMail(message, senderOf(s));
  } catch (const MailError& error) {
    return {SendStatus::kFailed, error.what()};
  }

  std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return {SendStatus::kFailed, "The mail library could not start. The mail was not sent."};
  std::unique_ptr<curl_slist, CurlDeleter> recipients;
  for (const MailAddress& recipient : mail.recipients) {
    // curl_slist_append returns the list head, or null on failure, in which case the old list is
    // left intact.
    curl_slist* longer = curl_slist_append(recipients.get(), ("<" + recipient.address + ">").c_str());
    if (!longer) return {SendStatus::kFailed, "Out of memory. The mail was not sent."};
    // release() before reset() keeps unique_ptr from freeing the list that longer now heads. On
    // failure the old list is still owned and is freed on return.
    recipients.release();
    recipients.reset(longer);
  }

  Transcript transcript(s, progress);
  Upload upload{mail.text};
  // Starts empty so that failureText can tell whether libcurl wrote a detail.
  char detail[CURL_ERROR_SIZE] = "";
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Only SMTP and SMTPS URLs are used.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // No signals are used for timeouts, since send() may run on any thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  // libcurl copies string options, so the temporary's c_str is enough here.
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + mail.from.address + ">").c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
  curl_easy_setopt(h, CURLOPT_READDATA, &upload);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mail.text.size()));
  // Without a user no login is attempted and no password is set.
  if (!s.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, s.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.c_str());
  }
  // With a login to make, a server that cannot encrypt is refused, unless the settings allow it.
  bool requireTls = s.implicitTls || (!s.user.empty() && !s.allowPlainTextLogin);
  // For example, with a user set and plain-text login not allowed this gives CURLUSESSL_ALL, and a
  // server without STARTTLS ends with CURLE_USE_SSL_FAILED before the login. With no user it gives
  // CURLUSESSL_TRY, and the mail may go unencrypted.
  curl_easy_setopt(h, CURLOPT_USE_SSL, requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY);
  // An empty path leaves libcurl's default certificate store in place.
  if (!s.trustedCertificates.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, s.trustedCertificates.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.connectTimeoutSeconds));
  curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(s.responseTimeoutSeconds));
  // Less than one byte a second for responseTimeoutSeconds aborts the transfer as a timeout, which
  // failureText words as "did not answer in time".
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.responseTimeoutSeconds));
  // Verbose mode is what makes libcurl call onDebug, so the transcript and all progress lines
  // depend on it.
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &transcript);

  if (progress) progress("Connecting to " + s.host + ":" + std::to_string(s.port));
  CURLcode code = curl_easy_perform(h);
  // Only a clean perform, which ends after the server's answer to the data, counts as sent.
  if (code != CURLE_OK) return {SendStatus::kFailed, failureText(code, s, transcript, detail)};
  return {SendStatus::kSent, {}};
}

}  // namespace vantrel::dispatch
