// Field values as text, both ways. Shown in controls and grids: money
// with the display format "###,###,##0.00", other numbers with the field's
// decimals, dates mm/dd/yyyy, logicals True/False. Typed by the user: the
// text is checked and stored into the field, so an edit box and a grid
// cell accept the same input. Plain C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/table_definition.h"
#include "engine/value.h"

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {

// "###,###,##0.00": thousands grouped with commas, at least one integer
// digit, two decimals, a leading minus for negative amounts (-1,234.50).
// Rounded by engine::moneyText; without grouping, use that directly.
std::string formatMoney(double amount);

// A number as typed: optional sign, digits with or without thousands commas
// (in groups of three: "1,234.5"), optional decimal point. Surrounding blanks
// are ignored. nullopt when the text is not a number (blank text included).
std::optional<double> parseNumber(std::string_view text);

// The text a control or grid cell shows for a value of this field; empty
// fields show "". `money` applies the money format to a numeric field.
std::string displayText(const engine::FieldDefinition& field, const engine::Value& value, bool money);

// Stores typed text into a field of the record buffer. Blank text empties
// a numeric, date or logical field. Numbers as parseNumber reads them,
// dates as mm/dd/yyyy (m/d/yy too), logicals T/F/Y/N. Text that does not
// fit the field's type throws engine::Error(kTypeMismatch) with a message
// for the user; the field keeps its value.
void storeText(engine::Cursor& cursor, const engine::FieldDefinition& field, std::string_view text);

// storeText for what the user typed into a box or cell captioned `caption`:
// when the field cannot take the text, the engine::Error thrown says so in
// the user's words ("Pieces takes at most 5 digits"), never in the
// engine's ("field CNF_PIECES: ... does not fit N5,0").
void storeTyped(engine::Cursor& cursor, const engine::FieldDefinition& field, std::string_view caption,
                std::string_view text);

}  // namespace vantrel::ui
