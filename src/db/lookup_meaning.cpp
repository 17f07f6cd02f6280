/*
 * Jumps with the TYPE tag to the first entry of a type, then scans forward while TYPE still
 * matches, comparing trimmed VALUE with the trimmed code.
 */
#include "db/lookup_meaning.h"

#include "engine/text.h"

namespace vantrel::db {

std::optional<std::string> lookupMeaning(engine::Database& database, std::string_view type,
                                         std::string_view code) {
  const std::string_view wanted = engine::trimmedView(code);
  if (wanted.empty() || !database.tableExists("LOOKUP")) return std::nullopt;
  auto lookup = database.open("LOOKUP", {false, true});
  lookup->setIndex("TYPE");
  if (!lookup->findKey({engine::Value(std::string(type))})) return std::nullopt;
  // TYPE is compared untrimmed with type, so the stored type must match it exactly.
  for (; !lookup->eof() && lookup->asString("TYPE") == type; lookup->next())
    if (engine::trimmedView(lookup->asString("VALUE")) == wanted) return lookup->asString("MEANING");
  return std::nullopt;
}

}  // namespace vantrel::db
