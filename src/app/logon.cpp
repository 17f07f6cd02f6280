/*
 * Checks a user name and password against USERS and, on success, replaces a password stored in the
 * clear with its digest, which is computed from the user name and password.
 */
#include "app/logon.h"

#include "app/passwords.h"

namespace vantrel::app {

LogonOutcome logon(engine::Cursor& users, const std::string& name, const std::string& password) {
  LogonOutcome out;
  users.setIndex("NAME");
  // An empty name is refused without a search, with the same not-found message.
  if (name.empty() || !users.findKey({engine::Value(name)})) {
    out.message = "User " + name + " not found!";
    return out;
  }
  std::string stored = users.asString("PW");
  if (!userPasswordMatches(stored, users.asString("NAME"), password)) {
    out.message = "Password error!";
    return out;
  }
  // Only a clear password that matched is rewritten; if the record cannot be put in edit, the
  // logon still succeeds and the clear text stays.
  if (isClearPassword(stored) && users.tryEdit()) {
    setUserPassword(users, password);
    users.post();
  }
  out.user = db::CurrentUser{users.asString("NAME"), static_cast<int>(users.asInteger("LEVEL")),
                             users.asString("SAT")};
  return out;
}

void setUserPassword(engine::Cursor& users, const std::string& password) {
  // An empty password is stored as an empty string, not as a digest.
  users.setString("PW",
                  password.empty() ? std::string() : userPasswordDigest(users.asString("NAME"), password));
}

}  // namespace vantrel::app
