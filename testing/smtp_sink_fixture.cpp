/*
 * Starts a Python SMTP test server as a child process, turning each option into a command-line
 * flag, and learns its port from the first "PORT n" line it prints. Accepted messages are read
 * back afterwards as the JSON files the server leaves in the sink's temporary folder. One
 * openssl-made certificate per run serves both the server's TLS and the trust in sinkSettings.
 * boundSocket backs closedPort, which closes its socket again, and SilentServer, which listens but
 * never accepts. MailProgramRecorder points BROWSER at a script that writes its arguments to a
 * file.
 */
#include "testing/smtp_sink_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vantrel::testing {
namespace {

// Twenty seconds, used for each wait on server output and for the openssl run.
constexpr int kStartTimeoutMs = 20000;

// A socket bound to 127.0.0.1 on a port the system picks; returns the socket.
int boundSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("cannot create a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address is zeroed, so port 0 lets bind pick a free port; getsockname then writes the
  // chosen port back into address.
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot bind a socket on 127.0.0.1");
  }
  // ntohs turns the network-order port into a host number.
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

SmtpSink::SmtpSink(const SinkOptions& options) {
  // m_folder is declared before m_process, so the folder already exists when its path is passed
  // here.
  QStringList arguments = {VANTREL_SMTP_SINK, "--dir", QString::fromStdString(m_folder.path()), "--lifetime",
                           "120"};
  if (!options.user.empty())
    arguments << "--user" << QString::fromStdString(options.user) << "--password"
              << QString::fromStdString(options.password);
  // Both TLS modes need the certificate and key; the first call to testCertificate makes them.
  if (options.tls || options.implicitTls)
    arguments << "--cert" << QString::fromStdString(testCertificate().certificate) << "--key"
              << QString::fromStdString(testCertificate().key);
  if (options.implicitTls) arguments << "--implicit-tls";
  if (options.plainAuth) arguments << "--plain-auth";
  for (const std::string& address : options.refuse)
    arguments << "--refuse" << QString::fromStdString(address);

  m_process.start("/usr/bin/python3", arguments);
  // A chunk without a whole line goes back to waiting; waitForReadyRead returns false on timeout
  // or when the server exits, which falls through to the failure below.
  while (m_process.waitForReadyRead(kStartTimeoutMs)) {
    if (!m_process.canReadLine()) continue;
    QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith("PORT ")) {
      // mid(5) skips "PORT ", so "PORT 40123" gives 40123.
      m_port = line.mid(5).toInt();
      return;
    }
  }
  // The process is reaped before its error output is read into the message.
  m_process.kill();
  m_process.waitForFinished();
  throw std::runtime_error("the SMTP test server did not start: " +
                           m_process.readAllStandardError().toStdString());
}

SmtpSink::~SmtpSink() {
  m_process.kill();
  m_process.waitForFinished();
}

std::vector<QJsonObject> SmtpSink::messages() const {
  std::vector<QJsonObject> result;
  QDir folder(QString::fromStdString(m_folder.path()));
  // Only *.json files, sorted by name; a file that is not valid JSON gives an empty object.
  for (const QString& name : folder.entryList({"*.json"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + name.toStdString());
    result.push_back(QJsonDocument::fromJson(file.readAll()).object());
  }
  return result;
}

dispatch::SmtpSettings sinkSettings(int port) {
  dispatch::SmtpSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port;
  settings.fromAddress = "dispatch@example.com";
  settings.fromName = "Spedition Müller";
  settings.trustedCertificates = testCertificate().certificate;
  return settings;
}

const TestCertificate& testCertificate() {
  // Both statics live to the end of the program, so the PEM files stay while any test uses them;
  // folder is made before the lambda needs it.
  static TempFolder folder;
  static const TestCertificate certificate = [] {
    TestCertificate made{folder.file("cert.pem"), folder.file("key.pem")};
    QProcess openssl;
    openssl.start(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
         QString::fromStdString(made.key), "-out", QString::fromStdString(made.certificate)});
    // A timeout or nonzero exit throws, and a throwing static initializer runs again on the next
    // call.
    if (!openssl.waitForFinished(kStartTimeoutMs) || openssl.exitCode() != 0)
      throw std::runtime_error("openssl could not make the test certificate: " +
                               openssl.readAllStandardError().toStdString());
    return made;
  }();
  return certificate;
}

int closedPort() {
  int port = 0;
  ::close(boundSocket(port));
  return port;
}

SilentServer::SilentServer() {
  m_socket = boundSocket(m_port);
  // Connections queue in the kernel and are never accepted, so no greeting is ever sent.
  if (::listen(m_socket, 4) != 0) {
    ::close(m_socket);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
}

SilentServer::~SilentServer() { ::close(m_socket); }

MailProgramRecorder::MailProgramRecorder() : m_recording(m_folder.file("recorded.txt")) {
  for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                           "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "MAILER"})
    ::unsetenv(name);
  ::setenv("BROWSER", script("recorder.sh", "printf '%s\\n' \"$@\" > '" + m_recording + "'").c_str(), 1);
}

MailProgramRecorder::~MailProgramRecorder() { ::unsetenv("BROWSER"); }

std::string MailProgramRecorder::recorded() const {
  // No file means the script never ran, which gives "".
  return std::filesystem::exists(m_recording) ? vantrel::testing::readFile(m_recording) : "";
}

std::string MailProgramRecorder::script(const std::string& name, const std::string& body) const {
  std::string path = m_folder.file(name);
  vantrel::testing::writeFile(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace vantrel::testing
