// Keys of customers and agents: forbidden characters, padding, adding.
#include "parties/party_keys.h"

#include "engine/cursor.h"
#include "engine/text.h"
#include "ui/prompt.h"

namespace vantrel::parties {
namespace {

using engine::trimmed;

// In the order they are tested, so the message names the first one the list reaches.
constexpr std::string_view kForbidden = " ~!@#$%^&*()\\/?+'";

// The shared part of both adds: trimmed text, or nullopt after the refusal was shown.
std::optional<std::string> checkedKey(std::string_view text, const PartyWords& words, ui::Prompt& prompt) {
  // Only blanks and tabs are stripped from the ends, so " ACME " becomes "ACME"; blanks inside
  // stay and are refused by the character check.
  std::string key = trimmed(text, " \t");
  // All-blank text stops here with the blank-add message, before the character check could name a
  // blank character.
  if (key.empty()) {
    prompt.warning(words.blankAdd);
    return std::nullopt;
  }
  if (auto refusal = forbiddenCharacterMessage(key, words)) {
    prompt.warning(*refusal);
    return std::nullopt;
  }
  return key;
}

}  // namespace

const PartyWords kCustomerWords{"Cannot Add a blank Customer #. Please enter something in the search box.",
                                "Customer Number", "Customer Already Exists! - Select a New Number"};
const PartyWords kAgentWords{"Cannot Add a blank Agent. Please enter something in the search box.",
                             "Agent Code", "Agent Already Exists! - Select a New Number"};

// Never cuts: text at or past `width` is returned unchanged, and empty text becomes `width`
// blanks.
std::string padKey(std::string_view key, size_t width) {
  std::string padded(key);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::optional<std::string> forbiddenCharacterMessage(std::string_view key, const PartyWords& words) {
  // The loop runs over the forbidden list, not over the key, so for "A/B~" the tilde is named
  // though the slash comes first in the key.
  for (char c : kForbidden) {
    if (key.find(c) == std::string_view::npos) continue;
    if (c == ' ') return std::string(words.keyName) + " cannot have blank character!";
    return std::string(words.keyName) + " cannot have character " + c;
  }
  return std::nullopt;
}

AddResult addCustomer(engine::Cursor& customers, std::string_view text, ui::Prompt& prompt,
                      std::string& key) {
  const auto typed = checkedKey(text, kCustomerWords, prompt);
  if (!typed) return AddResult::kRefusedText;
  customers.setIndex("CUST_NUM");
  // Stored numbers are eight wide, so "ACME" is looked up as "ACME" plus four blanks.
  if (customers.findKey({engine::Value(padKey(*typed))})) {
    prompt.warning(kCustomerWords.alreadyExists);
    return AddResult::kAlreadyExists;
  }
  customers.append();
  customers.setString("CUST_NUM", *typed);
  // A second desktop may have added the same number since the look-up.
  if (!customers.postIfKeyAbsent("CUST_NUM")) {
    customers.cancel();
    prompt.warning(kCustomerWords.alreadyExists);
    return AddResult::kAlreadyExists;
  }
  // Puts the cursor back on the record just posted, so the caller finds it current.
  customers.findKey({engine::Value(padKey(*typed))});
  key = padKey(*typed);
  return AddResult::kAdded;
}

AddResult addAgent(engine::Cursor& agents, std::string_view text, ui::Prompt& prompt, std::string& key) {
  const auto typed = checkedKey(text, kAgentWords, prompt);
  if (!typed) return AddResult::kRefusedText;
  agents.setIndex("AIRPORT");
  if (agents.findKey({engine::Value(padKey(*typed))})) {
    prompt.warning(kAgentWords.alreadyExists);
    return AddResult::kAlreadyExists;
  }
  // No post follows: the record stays in insert mode for the agent input window, which posts or
  // cancels it.
  agents.append();
  agents.setString("AIRPORT", *typed);
  key = *typed;
  return AddResult::kAdded;
}

}  // namespace vantrel::parties
