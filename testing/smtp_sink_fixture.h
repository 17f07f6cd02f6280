// Test helpers for the mail tests: a real SMTP server on 127.0.0.1
// (testing/smtp_sink.py, run with Debian's python3 and aiosmtpd) that saves
// what it accepts, a certificate for its TLS, a port where nothing listens
// and a server that accepts connections but never answers.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <string>
#include <vector>

#include "dispatch/mail_settings.h"
#include "testing/temp_folder.h"

namespace vantrel::testing {

struct SinkOptions {
  std::string user;  // non-empty: AUTH with this account and password
  std::string password;
  bool tls = false;                 // STARTTLS with the test certificate
  bool implicitTls = false;         // TLS from the first byte instead
  bool plainAuth = false;           // AUTH offered without TLS
  std::vector<std::string> refuse;  // recipients answered with 550
};

class SmtpSink {
 public:
  explicit SmtpSink(const SinkOptions& options = {});
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return m_port; }
  // Each accepted message as the server parsed it back (see smtp_sink.py), in order.
  std::vector<QJsonObject> messages() const;

 private:
  TempFolder m_folder;
  QProcess m_process;
  int m_port = 0;
};

// Settings for a sink on this port: no login, the sender "Spedition Müller
// <dispatch@example.com>", trusting the test certificate.
dispatch::SmtpSettings sinkSettings(int port);

// A self-signed certificate for 127.0.0.1 and localhost, made once per run with openssl.
struct TestCertificate {
  std::string certificate;  // PEM, also the file a client trusts
  std::string key;
};
const TestCertificate& testCertificate();

// A port on 127.0.0.1 where nothing listens (connections are refused).
int closedPort();

// Listens on 127.0.0.1 and never accepts: a client connects and then waits
// in vain for the greeting.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return m_port; }

 private:
  int m_socket = -1;
  int m_port = 0;
};

// Makes xdg-email hand its mailto: address to a recorder script (through
// BROWSER, with no desktop environment detected) for the object's lifetime.
class MailProgramRecorder {
 public:
  MailProgramRecorder();
  ~MailProgramRecorder();
  MailProgramRecorder(const MailProgramRecorder&) = delete;
  MailProgramRecorder& operator=(const MailProgramRecorder&) = delete;

  // What the mail program was given, one argument a line; empty when it never ran.
  std::string recorded() const;
  // A script in the recorder's folder, for standing in for xdg-email.
  std::string script(const std::string& name, const std::string& body) const;
  const TempFolder& folder() const { return m_folder; }

 private:
  TempFolder m_folder;
  std::string m_recording;
};

}  // namespace vantrel::testing
