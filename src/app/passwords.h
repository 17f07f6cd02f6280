// Stored passwords. USERS.PW (10 characters) and COMPANY.CO_PA (12) are
// too narrow for a full password hash, so they hold a marker '#' and as
// many characters of a salted, stretched SHA-256 digest as fit (54 and 66
// bits). That is far from a proper hash, but nobody reading the files sees
// a password, and it needs no change of the table format. A value without
// the marker is a password stored in the clear by an older version: it
// still matches, and the caller replaces it by its digest on success.
#pragma once

#include <string>

namespace vantrel::app {

inline constexpr int kUserPasswordWidth = 10;
inline constexpr int kCompanyPasswordWidth = 12;

// Digest of a user's password, without regard to case; the user name is the salt.
std::string userPasswordDigest(const std::string& userName, const std::string& password);
// Whether the entered password matches what USERS.PW holds.
bool userPasswordMatches(const std::string& stored, const std::string& userName, const std::string& entered);

// Digest of the company password; compared without regard to case.
std::string companyPasswordDigest(const std::string& password);
bool companyPasswordMatches(const std::string& stored, const std::string& entered);

// Whether a stored value is still in the clear.
bool isClearPassword(const std::string& stored);

}  // namespace vantrel::app
