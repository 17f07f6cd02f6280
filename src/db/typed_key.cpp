/*
 * Helpers for keys typed by users: trimming spaces and tabs, counting a key's UTF-8 characters
 * against a width, and reading a field's width from the table definitions.
 */
#include "db/typed_key.h"

#include "db/table_definitions.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::db {

std::string trimmedKey(std::string_view text) { return engine::trimmed(text, " \t"); }

bool keyFits(std::string_view key, int width) {
  int characters = 0;
  for (char c : key)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++characters;  // UTF-8 continuation bytes do not count
  return characters <= width;
}

int definedFieldWidth(std::string_view table, std::string_view field) {
  const engine::TableDefinition* def = findTableDefinition(table);
  // An unknown table and an unknown field both give -1 here, so both throw the same error.
  int i = def ? def->fieldIndex(field) : -1;
  if (i < 0)
    throw engine::Error(engine::ErrorCode::kFieldNotFound,
                        "no field " + std::string(field) + " in table " + std::string(table));
  return def->fields[static_cast<size_t>(i)].width;
}

}  // namespace vantrel::db
