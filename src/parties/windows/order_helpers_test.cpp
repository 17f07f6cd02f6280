// The customer type question and the ship-to lookup, the two windows the
// order forms open when they fill an order's addresses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "db/order_addresses.h"
#include "parties/parties_fixture.h"
#include "parties/windows/customer_type_dialog.h"
#include "parties/windows/ship_to_lookup_window.h"
#include "ui/cursor_lease.h"
#include "ui/layout_check.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

// Runs `act` on the modal window once its event loop is running.
template <class Act>
void whenModal(Act act) {
  // The zero-delay timer queues the lambda, so it runs only once the caller has entered the modal
  // dialog's own event loop. By then activeModalWidget is that dialog. `act` is copied into the
  // lambda because whenModal has already returned when the lambda runs.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    // In a void lambda, ASSERT_TRUE fails the test and returns from the lambda without calling
    // `act`.
    ASSERT_TRUE(w);
    act(w);
  });
}

// Matches the whole button text exactly, mnemonic ampersand included: "&OK" finds the OK button
// but "OK" does not. Returns nullptr when no button matches.
QPushButton* buttonNamed(QWidget* window, const QString& text) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Each case sets the role, both check boxes and the closing button. The last case makes Delivery
// choices and then cancels, so the answer must be empty whatever was chosen.
TEST(CustomerTypeDialog, AnswersFollowTheButtonsAndCancelGivesNone) {
  const struct {
    int role;  // 0 untouched (Pick Up is the default), 1 Delivery, 2 Other
    bool special, notes, ok;
    // Compared only when the case ends with OK.
    CustomerRole expected;
  } cases[] = {
      {0, false, false, true, CustomerRole::kPickup},
      {1, true, false, true, CustomerRole::kDelivery},
      {2, false, true, true, CustomerRole::kOther},
      {1, true, true, false, CustomerRole::kDelivery},
  };
  // Every case renders to this same file, replacing the previous image.
  vantrel::testing::TempFolder dir;
  const QString png = QString::fromStdString(dir.file("TAskCustTypeForm.png"));
  for (const auto& c : cases) {
    // Folds the case into one traced number, role times ten plus ok. Delivery then Cancel gives
    // 1*10+0 = 10, and Other then OK gives 21.
    SCOPED_TRACE(c.role * 10 + c.ok);
    // The case and the path are captured by value because the lambda runs later, inside
    // askCustomerType's event loop.
    whenModal([c, png](QWidget* w) {
      auto* dialog = qobject_cast<CustomerTypeDialog*>(w);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->windowTitle(), "Please Select Customer Type");
      // Pick Up is already checked before any click, which is why role 0 expects kPickup with no
      // click at all.
      EXPECT_TRUE(dialog->pickUpButton()->isChecked());
      ui::renderToPng(*dialog, png);
      // An empty vector means layoutFaultsOnScreen reported nothing for the dialog.
      EXPECT_EQ(ui::layoutFaultsOnScreen(*dialog), std::vector<std::string>{});
      if (c.role == 1) dialog->deliveryButton()->click();
      if (c.role == 2) dialog->otherButton()->click();
      dialog->specialInstructionsBox()->setChecked(c.special);
      dialog->notesBox()->setChecked(c.notes);
      // The texts carry the mnemonic ampersand because buttonNamed compares the whole text.
      buttonNamed(dialog, c.ok ? "&OK" : "&Cancel")->click();
    });
    // Blocks in the dialog's modal loop until the queued lambda has made its choices and clicked a
    // button.
    const std::optional<CustomerTypeAnswer> answer = askCustomerType(nullptr);
    // Checked after the dialog has closed, so the render inside the lambda has already run.
    EXPECT_FALSE(QImage(png).isNull());
    // OK must give an answer and Cancel must give none. ASSERT stops this case before the empty
    // optional would be read below.
    ASSERT_EQ(answer.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(answer->role, c.expected);
    EXPECT_EQ(answer->includeSpecialInstructions, c.special);
    EXPECT_EQ(answer->includeNotes, c.notes);
  }
}

// Adds three SHIPTO rows, two for O'HARE and one whose customer number is built of quotes. It also
// adds order 1001 for O'HARE and leaves m_hawb standing on it.
class ShipToTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    // This row has only company, contact and city, so the copy test reads the full DOCK B row
    // instead.
    addRow("SHIPTO", {{"CUST_NUM", "O'HARE"},
                      {"SHIP2_CO", "HANGAR 5"},
                      {"SHIP2_NAME", "JO KIM"},
                      {"SHIP2_CITY", "CHICAGO"}});
    addRow("SHIPTO", {{"CUST_NUM", "O'HARE"},
                      {"SHIP2_CO", "DOCK B"},
                      {"SHIP2_NAME", "AL RAY"},
                      {"SHIP2_ADDR", "9 PIER RD"},
                      {"SHIP2_OTH", "GATE 2"},
                      {"SHIP2_CITY", "ELGIN"},
                      {"SHIP2_ST", "IL"},
                      {"SHIP2_ZIP", "60120"},
                      {"SHIP2_CNTY", "USA"},
                      {"SHIP2_PHON", "555-0110"}});
    // Spliced into the filter text as it stands, this number would make it
    // CUST_NUM = ''OR''='' and list every customer's addresses.
    addRow("SHIPTO", {{"CUST_NUM", "'OR''='"}, {"SHIP2_CO", "OWN ROW"}, {"SHIP2_CITY", "RENO"}});
    addRow("HAWB", {{"ORDER_NUM", "1001"}, {"CUST_NUM", "O'HARE"}});
    // Leases the data module's "Hawb" cursor on its ORDER_NUM index so findKey can reach order
    // 1001 by number.
    m_hawb = std::make_unique<ui::CursorLease>(*m_data, "Hawb", "ORDER_NUM");
    ASSERT_TRUE((*m_hawb)->findKey({engine::Value("1001")}));
  }

  // Collects SHIP2_CO from every record the cursor shows, in its current order. It then returns to
  // the saved bookmark so the caller's position is kept.
  static std::vector<std::string> companies(engine::Cursor& c) {
    std::vector<std::string> names;
    const engine::Bookmark at = c.bookmark();
    for (c.first(); !c.eof(); c.next()) names.push_back(c.asString("SHIP2_CO"));
    c.gotoBookmark(at);
    return names;
  }

  std::unique_ptr<ui::CursorLease> m_hawb;
};

TEST_F(ShipToTest, ListsOnlyTheCustomersAddressesUntilShowAll) {
  {
    // Scoped so this window's destructor clears its filter before the O'HARE window takes the same
    // cursor. The single result shows the quoted number was matched literally.
    ShipToLookupWindow quoted(*m_data, "'OR''='");
    EXPECT_EQ(companies(quoted.shipTo()), (std::vector<std::string>{"OWN ROW"}));
  }
  ShipToLookupWindow window(*m_data, "O'HARE");
  EXPECT_EQ(window.windowTitle(), "Ship To Lookup");
  EXPECT_EQ(companies(window.shipTo()), (std::vector<std::string>{"DOCK B", "HANGAR 5"}));
  window.showAll();
  // Three rows: both O'HARE addresses plus the row of the quote-built number, once the customer
  // filter is gone.
  EXPECT_EQ(companies(window.shipTo()).size(), 3u);
  const QString path = QString::fromStdString(m_dir.file("TfrmShipTo.png"));
  ui::renderToPng(window, path);
  // The window is never shown, so the image takes the window's own size.
  EXPECT_EQ(QImage(path).size(), window.size());
  EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});
}

// Cases run in order on one window, so each starts where the previous one left off. "kim" matches
// contact JO KIM on HANGAR 5, and "Elgin" matches DOCK B's city. "reno" exists only on another
// customer's row, which the filter hides. Empty text returns at once with no message.
TEST_F(ShipToTest, TextSearchFindsCompanyContactOrCityAndKeepsThePlaceWhenNothingMatches) {
  ShipToLookupWindow window(*m_data, "O'HARE");
  const struct {
    const char* text;
    const char* company;  // where the lookup stands afterwards
    bool found;
  } cases[] = {{"dock", "DOCK B", true},
               {"kim", "HANGAR 5", true},
               {"Elgin", "DOCK B", true},
               {"reno", "DOCK B", false},
               {"", "DOCK B", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    window.searchText(c.text);
    EXPECT_EQ(window.shipTo().asString("SHIP2_CO"), c.company);
    if (!c.found) {
      // The message repeats the text as typed, before upper-casing.
      EXPECT_EQ(m_prompt.last().text, std::string("String ") + c.text + " not found!");
      // Cleared so the final check shows that no other case produced a prompt.
      m_prompt.clear();
    }
  }
  EXPECT_TRUE(m_prompt.records().empty());
}

// The first window appends a row with neither company nor contact. Posting it aborts, so the row
// is dropped, yet accept still closes with Accepted. The second entry has a contact and is stored
// carrying O'HARE, though the test never sets CUST_NUM.
TEST_F(ShipToTest, AddTakesTheOrdersCustomerAndAnEntryWithoutCompanyOrContactIsDropped) {
  {
    ShipToLookupWindow window(*m_data, "O'HARE");
    window.add();
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
  }
  auto all = m_db->open("SHIPTO");
  EXPECT_EQ(all->recordCount(), 3u);
  {
    ShipToLookupWindow window(*m_data, "O'HARE");
    window.add();
    window.shipTo().setString("SHIP2_NAME", "NEW CONTACT");
    window.accept();
  }
  // Refreshed to see the row stored when the second window was accepted.
  all->refresh();
  ASSERT_TRUE(all->locate({"SHIP2_NAME"}, {engine::Value("NEW CONTACT")}));
  EXPECT_EQ(all->asString("CUST_NUM"), "O'HARE");
}

TEST_F(ShipToTest, TheChosenAddressGoesIntoThePickupOrTheDeliveryBlock) {
  ShipToLookupWindow window(*m_data, "O'HARE");
  // "DOCK" leaves the lookup on the DOCK B row.
  window.searchText("DOCK");
  engine::Cursor& order = m_hawb->cursor();
  // The order must be in edit before the copies; post then stores both blocks at once.
  order.edit();
  db::copyShipToIntoOrder(window.shipTo(), order, db::AddressBlock::kDelivery);
  db::copyShipToIntoOrder(window.shipTo(), order, db::AddressBlock::kPickup);
  order.post();
  auto row = stored("HAWB", "ORDER_NUM", "1001");
  // Both prefixes must hold the same DOCK B values. NAME comes from the company, CONTAC from the
  // contact, and STREET and OTHER from the two address lines.
  for (const char* block : {"PIK_", "DEL_"}) {
    const std::string p(block);
    EXPECT_EQ(row->asString(p + "NAME"), "DOCK B");
    EXPECT_EQ(row->asString(p + "OTHER"), "GATE 2");
    EXPECT_EQ(row->asString(p + "STREET"), "9 PIER RD");
    EXPECT_EQ(row->asString(p + "CITY"), "ELGIN");
    EXPECT_EQ(row->asString(p + "STATE"), "IL");
    EXPECT_EQ(row->asString(p + "ZIP"), "60120");
    EXPECT_EQ(row->asString(p + "CTRY"), "USA");
    EXPECT_EQ(row->asString(p + "CONTAC"), "AL RAY");
    EXPECT_EQ(row->asString(p + "TELE"), "555-0110");
  }
}

}  // namespace
}  // namespace vantrel::parties
