// Finding the customer or agent an order names. Codes are compared whole:
// the engine pads the key to the tag's width, so "AB" never finds "ABC".
// Headless; one thread.
#pragma once

#include <string_view>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::db {

// Positions `customers` (put on index CUST_NUM) on the customer numbered
// `number`, blanks around it ignored. False for a blank number or none on file.
bool findCustomer(engine::Cursor& customers, std::string_view number);

// The same for an agent code on `agents` (index AIRPORT).
bool findAgent(engine::Cursor& agents, std::string_view code);

}  // namespace vantrel::db
