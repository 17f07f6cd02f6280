// ZIP fill: the rule over a table of ZIPs, and the input windows running
// it when the ZIP box is left.
#include "db/zip_fill.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "parties/parties_fixture.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/customer_input_window.h"
#include "ui/bound_form.h"

namespace vantrel::parties {
namespace {

class ZipFillTest : public PartiesTest {
 protected:
  // Five ZIPCODE rows are added: one mainland ZIP, two territory ZIPs and two military post ZIPs.
  void SetUp() override {
    PartiesTest::SetUp();
    const struct {
      const char *zip, *city, *state;
    } zips[] = {{"60601", "CHICAGO", "IL"},
                {"00901", "SAN JUAN", "PR"},
                {"00802", "ST THOMAS", "VI"},
                {"09001", "APO", "AE"},
                {"96601", "FPO", "AP"}};
    for (const auto& z : zips) addRow("ZIPCODE", {{"ZIP", z.zip}, {"CITY", z.city}, {"STATE", z.state}});
  }
};

// Each case runs twice, once with the customer address fields and once with the billing fields.
TEST_F(ZipFillTest, CityStateAndCountryComeFromTheZipTable) {
  const struct {
    const char* zip;
    const char* cityBefore;
    const char* countryBefore;
    db::ZipFocus focus;
    const char *city, *state, *country;
  } cases[] = {
      {"99999", "", "", db::ZipFocus::kCity, "", "", ""},                   // not in the table
      {"60601", "EVANSTON", "", db::ZipFocus::kCity, "EVANSTON", "", ""},   // a typed city stays
      {"60601-1234", "", "", db::ZipFocus::kNext, "CHICAGO", "IL", "USA"},  // first five characters
      {"00901", "", "", db::ZipFocus::kNext, "SAN JUAN", "PR", "PR"},
      {"00802", "", "", db::ZipFocus::kNext, "ST THOMAS", "VI", "VI"},
      {"09001", "", "CAN", db::ZipFocus::kCountry, "APO", "AE", "CAN"},  // military post: the user's
      {"96601", "", "", db::ZipFocus::kCountry, "FPO", "AP", ""},
      {"", "", "", db::ZipFocus::kCity, "", "", ""},
  };
  // A single ZIPCODE cursor serves every case.
  auto zipCodes = m_db->open("ZIPCODE");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip);
    for (const db::ZipAddressFields& fields : {db::customerAddressFields(), db::customerBillingFields()}) {
      // ++n gives C1 through C16 (8 cases times 2 field sets), so every check starts on a fresh
      // row.
      const std::string key = "C" + std::to_string(++n);
      addRow("CUSTOMER", {{"CUST_NUM", key},
                          {fields.zip, c.zip},
                          {fields.city, c.cityBefore},
                          {fields.country, c.countryBefore}});
      auto customer = stored("CUSTOMER", "CUST_NUM", key);
      EXPECT_EQ(db::fillFromZip(*zipCodes, *customer, fields), c.focus);
      // Only when fillFromZip put the cursor into editing does it need posting before the row is
      // read back.
      if (customer->state() != engine::CursorState::kBrowse) customer->post();
      // A fresh cursor reads what was stored rather than the buffer that was changed.
      auto row = stored("CUSTOMER", "CUST_NUM", key);
      EXPECT_EQ(row->asString(fields.city), c.city) << fields.zip;
      EXPECT_EQ(row->asString(fields.state), c.state) << fields.zip;
      EXPECT_EQ(row->asString(fields.country), c.country) << fields.zip;
    }
  }
}

// Typed keys and Tab need an active window with keyboard focus; a false result means activation
// timed out.
bool showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// Types a ZIP and leaves the box with Tab, as the user does.
void leaveWithZip(QWidget* box, const char* zip) {
  auto* edit = qobject_cast<QLineEdit*>(box);
  ASSERT_TRUE(edit);
  edit->setFocus();
  QTest::keyClicks(edit, zip);
  // Tab leaves the box, which triggers the fill. processEvents then lets the events of leaving it
  // run before the caller checks the focus.
  QTest::keyClick(edit, Qt::Key_Tab);
  QApplication::processEvents();
}

TEST_F(ZipFillTest, LeavingTheZipBoxesFillsTheAddressAndMovesTheFocusOn) {
  addRow("CUSTOMER", {{"CUST_NUM", "ACME"}});
  addRow("AGENTS", {{"AIRPORT", "SJU"}});
  {
    CustomerInputWindow window(*m_data, "ACME", ' ');
    ASSERT_TRUE(showActive(window));
    // 00901 is fully filled (kNext), so the focus moves past the address to PHONE.
    leaveWithZip(window.fieldWidget("ZIP"), "00901");
    EXPECT_EQ(QApplication::focusWidget(), window.fieldWidget("PHONE"));
    // 09001 is a military post ZIP (kCountry), so the focus goes to BILL_CTRY for the user to type
    // the country, while the city still fills.
    leaveWithZip(window.fieldWidget("BILL_ZIP"), "09001");
    EXPECT_EQ(QApplication::focusWidget(), window.fieldWidget("BILL_CTRY"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(window.fieldWidget("BILL_CITY"))->text(), "APO");
    window.close();
  }
  // After close, the stored row holds what the window filled in, so closing left it posted.
  auto customer = stored("CUSTOMER", "CUST_NUM", "ACME");
  EXPECT_EQ(customer->asString("CITY_ST"), "SAN JUAN");
  EXPECT_EQ(customer->asString("COUNTRY"), "PR");
  EXPECT_EQ(customer->asString("BILL_STATE"), "AE");

  {
    AgentInputWindow window(*m_data, "SJU");
    ASSERT_TRUE(showActive(window));
    // The agent window runs the same rule on its own fields; here the focus moves on to EMAIL.
    leaveWithZip(window.form()->widget("ZIP"), "60601");
    EXPECT_EQ(QApplication::focusWidget(), window.form()->widget("EMAIL"));
    window.close();
  }
  auto agent = stored("AGENTS", "AIRPORT", "SJU");
  EXPECT_EQ(agent->asString("CITY_ST"), "CHICAGO");
  EXPECT_EQ(agent->asString("COUNTRY"), "USA");
}

}  // namespace
}  // namespace vantrel::parties
