/*
 * Stores and checks passwords as a marker '#' followed by the head of a salted, iterated SHA-256
 * digest, cut to the width of the table field. The user and company functions each fold the
 * password to upper case, pick a salt and call digest. The match functions accept a stored value
 * either as a digest or, when it lacks the marker, as clear text.
 */
#include "app/passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include "engine/text.h"

namespace vantrel::app {
namespace {

using engine::asciiUpper;

// Passwords are compared without regard to case: the logon and setup boxes
// show what is typed in capitals, and every other way in folds the same.
std::string folded(const std::string& password) {
  return QString::fromStdString(password).toUpper().toStdString();
}

constexpr char kMarker = '#';
constexpr int kRounds = 20000;

// The salt and folded password are hashed once, then rehashed kRounds times with the password
// appended each round. The base64url text of the 32-byte result is 43 characters, and width − 1 of
// them are kept. For a user the width is 10, so the result is '#' plus 9 characters.
std::string digest(const std::string& salt, const std::string& password, int width) {
  QByteArray state = QCryptographicHash::hash(QByteArray::fromStdString("vantrel:" + salt + ":" + password),
                                              QCryptographicHash::Sha256);
  for (int i = 0; i < kRounds; ++i)
    state = QCryptographicHash::hash(state + QByteArray::fromStdString(password), QCryptographicHash::Sha256);
  std::string text =
      state.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
  return kMarker + text.substr(0, static_cast<size_t>(width - 1));
}

}  // namespace

// An empty stored value counts as clear, so it matches only an entered password that folds to
// empty.
bool isClearPassword(const std::string& stored) { return stored.empty() || stored.front() != kMarker; }

std::string userPasswordDigest(const std::string& userName, const std::string& password) {
  return digest("user:" + asciiUpper(userName), folded(password), kUserPasswordWidth);
}

bool userPasswordMatches(const std::string& stored, const std::string& userName, const std::string& entered) {
  // In the clear branch the user name plays no part; both sides are only folded before comparing.
  if (isClearPassword(stored)) return folded(stored) == folded(entered);
  return stored == userPasswordDigest(userName, entered);
}

std::string companyPasswordDigest(const std::string& password) {
  return digest("company", folded(password), kCompanyPasswordWidth);
}

bool companyPasswordMatches(const std::string& stored, const std::string& entered) {
  if (isClearPassword(stored)) return folded(stored) == folded(entered);
  return stored == companyPasswordDigest(entered);
}

}  // namespace vantrel::app
