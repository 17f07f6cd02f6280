/*
 * Builds a mailto: address from a MailMessage and hands it to a desktop mail program started as a
 * child process. mailtoAddress validates the message with checkMessage, percent-encodes each
 * recipient's local part and domain separately, then appends subject, body and one absolute path
 * per attachment as query items. handToDesktopMail spawns the program with that address as its one
 * argument and polls for its exit. Exit code 0, or still running after five seconds, counts as
 * handed over; any other end becomes a message through exitText.
 */
#include "dispatch/desktop_mail.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dispatch/web_address.h"

// posix_spawnp is given this process's environment, so the child sees the same variables.
extern char** environ;

namespace vantrel::dispatch {
namespace {

// Long enough for xdg-email to hand over; a mail program that keeps it
// waiting has the mail by then.
constexpr auto kHandOverWait = std::chrono::seconds(5);
// At 20 ms between checks, the five-second wait is at most about 250 polls.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Every line end becomes CRLF. A "\r\n" pair stays one pair, and a lone "\r" or "\n" each becomes
// "\r\n": "a\nb\r\nc\r" turns into "a\r\nb\r\nc\r\n".
std::string crlfLineEnds(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Codes 1 to 4 get their own sentences. Any other code is reported with its number.
std::string exitText(int status) {
  switch (status) {
    case 1:
      return "The desktop mail program refused the mail's address (mailto:).";
    case 2:
      return "The desktop mail program cannot find an attachment.";
    case 3:
      return "No mail program is set up on this desktop (xdg-email found no way to open a new mail).";
    case 4:
      return "The desktop mail program could not open the new mail.";
    default:
      return "The desktop mail program failed (exit code " + std::to_string(status) + ").";
  }
}

}  // namespace

std::string mailtoAddress(const MailMessage& message) {
  // A bad message throws here, before any text is built, which lets handToDesktopMail fail without
  // starting a program.
  checkMessage(message);
  std::string address = "mailto:";
  bool first = true;
  for (const MailAddress& recipient : parseRecipients(message.to)) {
    // parseRecipients has already required exactly one @, so at is never npos here. Encoding the
    // halves separately keeps the @ literal, and display names are not carried.
    size_t at = recipient.address.find('@');
    if (!first) address += ',';
    address += percentEncode(recipient.address.substr(0, at)) + "@" +
               percentEncode(recipient.address.substr(at + 1));
    first = false;
  }
  // The first query item follows "?" and each later one follows "&".
  char separator = '?';
  auto add = [&](const char* key, const std::string& value) {
    address += separator;
    address += key;
    address += '=';
    address += percentEncode(value);
    separator = '&';
  };
  if (!message.subject.empty()) add("subject", message.subject);
  if (!message.body.empty()) add("body", crlfLineEnds(message.body));
  for (const MailAttachment& attachment : message.attachments) {
    std::error_code error;
    // Each attachment is checked as an existing regular file with an absolute path, so a missing
    // one throws before the program is started.
    std::filesystem::path file = std::filesystem::absolute(attachment.file, error);
    if (error || !std::filesystem::is_regular_file(file, error))
      throw MailError("The attachment \"" + attachment.file.string() + "\" cannot be found.");
    add("attach", file.string());
  }
  return address;
}

SendOutcome handToDesktopMail(const MailMessage& message, const std::string& program) {
  std::string address;
  try {
    address = mailtoAddress(message);
  } catch (const MailError& error) {
    return {SendStatus::kFailed, error.what()};
  }
  // argv needs non-const char pointers, hence the copy in name. Both name and address outlive the
  // spawn call.
  std::string name = program;
  char* argv[] = {name.data(), address.data(), nullptr};
  pid_t pid = 0;
  int spawnError = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // ENOENT means the program was not found on the search path.
  if (spawnError == ENOENT)
    return {SendStatus::kFailed, "The desktop mail hand-off needs " + program +
                                     ", which is not installed (package xdg-utils). The mail was not sent."};
  if (spawnError != 0)
    return {SendStatus::kFailed,
            "Cannot start " + program + ": " + std::strerror(spawnError) + ". The mail was not sent."};

  auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
  int status = 0;
  while (true) {
    // With WNOHANG, waitpid returns 0 while the child still runs. EINTR is simply polled again.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return {SendStatus::kFailed, "Lost track of " + program + "."};
    // At the deadline the child is left running. A detached thread waits for it, so it is reaped
    // whenever it exits.
    if (std::chrono::steady_clock::now() >= deadline) {
      // The mail program is open with the mail; reap it whenever it ends.
      std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
      return {SendStatus::kHandedToMailProgram, {}};
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // Only a normal exit with 0 counts as success. A child killed by a signal is reported with the
  // signal number.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {SendStatus::kHandedToMailProgram, {}};
  std::string why = WIFEXITED(status) ? exitText(WEXITSTATUS(status))
                                      : "The desktop mail program ended abnormally (signal " +
                                            std::to_string(WTERMSIG(status)) + ").";
  return {SendStatus::kFailed, why + " The mail was not sent."};
}

}  // namespace vantrel::dispatch
