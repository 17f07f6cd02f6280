/*
 * Tests company options, password digests and logon against tables built in a temporary folder.
 * Options written into the COMPANY record's ID field come back padded with blanks to forty
 * characters. Password digests keep fixed widths and fold case. A successful logon rewrites a
 * stored clear password in place.
 */
#include "app/company_settings.h"

#include <gtest/gtest.h>

#include "app/logon.h"
#include "app/passwords.h"
#include "db/folder_setup.h"
#include "testing/temp_folder.h"

namespace vantrel::app {
namespace {

// Every position first gets its default control text, so only the two overrides below differ from
// defaults; the checks on rating unit, commission basis and the two yes/no flags rest on those
// defaults.
TEST(OptionString, RoundTripThroughTheCompanyRecordIsBlankFilledToForty) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  engine::Database db(dir.path());
  auto company = db.open("COMPANY");
  company->first();

  db::OptionString options;
  for (int p = 1; p <= db::kOptionCount; ++p) options.setFromText(p, db::defaultOptionControlText(p));
  options.setFromText(db::kOptInvoiceFormat, "");
  // "Lb" is two characters for one position; the check below reads back only 'L'.
  options.setFromText(db::kOptCustomerSearch, "Lb");
  company->edit();
  // Only the first kOptionCount characters are stored, so the forty-character length checked below
  // must come from padding added when the record is read.
  company->setString("ID", options.text().substr(0, db::kOptionCount));
  company->post();

  CompanySettings s = readCompanySettings(*company);
  EXPECT_EQ(s.options.text().size(), 40u);
  EXPECT_EQ(s.options.at(db::kOptRatingUnit), '1');
  EXPECT_EQ(s.options.at(db::kOptInvoiceFormat), ' ');
  EXPECT_EQ(s.options.at(db::kOptCommissionBasis), 'A');
  EXPECT_EQ(s.options.at(db::kOptCustomerSearch), 'L');
  EXPECT_TRUE(s.options.yes(db::kOptHawbCounter));
  EXPECT_FALSE(s.options.yes(db::kOptLoginScreen));
  // Positions 32 through 40 are expected to read back as blanks.
  for (int p = 32; p <= 40; ++p) EXPECT_EQ(s.options.at(p), ' ');
  // The constructor pads as well: two characters plus 38 blanks make forty.
  EXPECT_EQ(db::OptionString("YY").text(), "YY" + std::string(38, ' '));
}

TEST(Passwords, DigestsFitTheFieldsAndClearOnesStillMatch) {
  std::string user = userPasswordDigest("ADMIN", "SECRET");
  EXPECT_EQ(user.size(), 10u);
  EXPECT_TRUE(userPasswordMatches(user, "ADMIN", "SECRET"));
  EXPECT_FALSE(userPasswordMatches(user, "ADMIN", "SECRET2"));
  EXPECT_FALSE(userPasswordMatches(user, "OTHER", "SECRET"));
  // A stored value that is still the clear password, not a digest, is compared directly and
  // matches.
  EXPECT_TRUE(userPasswordMatches("SECRET", "ADMIN", "SECRET"));
  // The logon box shows capitals; any other way in folds the same, accents too.
  EXPECT_TRUE(userPasswordMatches(user, "ADMIN", "secret"));
  EXPECT_TRUE(userPasswordMatches("SECRET", "ADMIN", "Secret"));
  EXPECT_TRUE(userPasswordMatches(userPasswordDigest("ADMIN", "CAFÉ"), "ADMIN", "café"));

  std::string company = companyPasswordDigest("Boss");
  // The company digest takes 12 characters, the user digest 10; a stored clear "BOSS" also matches
  // "boss".
  EXPECT_EQ(company.size(), 12u);
  EXPECT_TRUE(companyPasswordMatches(company, "BOSS"));
  EXPECT_TRUE(companyPasswordMatches(company, "boss"));
  EXPECT_TRUE(companyPasswordMatches("BOSS", "boss"));
  EXPECT_FALSE(companyPasswordMatches(company, "BOS"));
}

TEST(Logon, UnknownUserWrongPasswordAndUpgradeOfAClearPassword) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  engine::Database db(dir.path());
  auto users = db.open("USERS");
  users->append();
  users->setString("NAME", "CLERK");
  // PW holds a clear password, which is the case a successful logon upgrades.
  users->setString("PW", "PLAIN");
  users->setInteger("LEVEL", 3);
  users->setString("SAT", "ORD");
  users->post();

  EXPECT_EQ(logon(*users, "NOBODY", "X").message, "User NOBODY not found!");
  EXPECT_EQ(logon(*users, "CLERK", "WRONG").message, "Password error!");
  LogonOutcome ok = logon(*users, "CLERK", "PLAIN");
  ASSERT_TRUE(ok.user);
  EXPECT_EQ(ok.user->level, 3);
  EXPECT_EQ(ok.user->satelliteOffice, "ORD");
  // After the logon the stored PW is no longer clear, and the next line checks that the same
  // password still works against the rewritten value.
  EXPECT_FALSE(isClearPassword(users->asString("PW")));
  EXPECT_TRUE(logon(*users, "CLERK", "PLAIN").user.has_value());
}

}  // namespace
}  // namespace vantrel::app
