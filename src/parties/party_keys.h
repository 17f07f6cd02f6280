// Keys of customers and agents as users type them: the 17 characters a new
// key may not hold, blank padding for exact searches, and adding a new key
// from a search window's box. Headless; one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::parties {

// Customer numbers and agent codes are 8 characters in their tables.
inline constexpr size_t kPartyKeyWidth = 8;

// `key` blank-padded on the right to `width` (longer text is left as it is).
std::string padKey(std::string_view key, size_t width = kPartyKeyWidth);

// What the add rules say about a customer or an agent.
struct PartyWords {
  const char* blankAdd;       // the box is empty
  const char* keyName;        // "Customer Number" / "Agent Code", opening the character messages
  const char* alreadyExists;  // the key is taken
};
extern const PartyWords kCustomerWords;
extern const PartyWords kAgentWords;

// The message for the first forbidden character of `key` (checked in the
// fixed order blank ~ ! @ # $ % ^ & * ( ) \ / ? + '), or nullopt when it has none.
std::optional<std::string> forbiddenCharacterMessage(std::string_view key, const PartyWords& words);

// The outcome of an add from a search box.
enum class AddResult {
  kAdded,          // the record is appended; the search ends with Yes
  kRefusedText,    // empty or forbidden character: the caller empties and focuses the box
  kAlreadyExists,  // the key is taken; the box keeps its text
};

// Adds a customer from the search box text: trims it, checks it, looks up
// the padded number on `customers` (index CUST_NUM) and appends and posts
// a record with that number (the new-record rule sets BILL_NAME "SAME").
// Every refusal is shown through `prompt`. `key` receives the padded number.
AddResult addCustomer(engine::Cursor& customers, std::string_view text, ui::Prompt& prompt, std::string& key);

// The same for an agent on `agents` (index AIRPORT), except that the record
// is appended and left in insert mode for the agent input window to
// complete, and `key` receives the trimmed code unpadded.
AddResult addAgent(engine::Cursor& agents, std::string_view text, ui::Prompt& prompt, std::string& key);

}  // namespace vantrel::parties
