// Importing the accounting package's customer list: its address export
// (tab-separated text with a header row naming the columns) becomes
// customers C0001, C0002, ... appended to a CUSTOMER table in the same
// folder, which the user then brings into the data folder. The folder is
// the user's choice; a missing CUSTOMER table there is created empty with
// the system's layout. Headless; one thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::billing {

// The address export's file name in the chosen folder (found without
// regard to case).
inline constexpr const char* kCustomerExportFile = "QB_CUST.ADT";

// The window's instructions, one line each.
std::vector<std::string> customerImportInstructions(std::string_view folder);

// "C0001" for the first record.
std::string importedCustomerNumber(int recordNumber);

// Appends a customer for every record of the export in `folder`; returns
// how many. Throws engine::Error when the export or the table cannot be
// read or written.
int importCustomers(const std::string& folder);

// "CUSTOMER.DBF updated"
inline constexpr const char* kCustomerImportDone = "CUSTOMER.DBF updated";

}  // namespace vantrel::billing
