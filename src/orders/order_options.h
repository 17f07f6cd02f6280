// The option string positions the order windows follow, as plain values:
// the application fills them from the company settings, tests set them
// directly, and the order rules need no application library.
#pragma once

namespace vantrel::orders {

struct OrderOptions {
  bool autoEdit = true;           // 2 "Autoedit Waybill Input": typing starts edit mode ("N" turns it off)
  char formKind = ' ';            // 3: ' ' full order form, 'T' short form, 'B' broker form
  bool shipToDatabase = false;    // 4 "Ship-To database"
  bool hawbCounter = false;       // 7 "Hawb Counter": new orders are numbered from HCOUNTER
  char emailNotification = ' ';   // 12: ' ' none, 'S' SMTP, 'Y' the desktop mail program
  bool lockInvoiced = false;      // 14 "Lock Invoiced Waybill"
  bool hideProfit = false;        // 15 "Hide Profit Reports"
  char customerSearch = ' ';      // 18: ' ' by number, 'N' by name, 'P' by phone
  bool pallets = false;           // 21 "Include Pallets"
  bool moreCarriers = false;      // 23 "More Carriers": four additional carriers instead of two
  bool upperCaseCities = false;   // 24 "UPPER CASE Cities"
  bool chainOfCustody = false;    // 25 "Chain of Custody Table"
  bool loginScreen = false;       // 27: users log on; USER_ADD and the office filter apply
  bool driversNotAgents = false;  // 30 "Drivers"
};

}  // namespace vantrel::orders
