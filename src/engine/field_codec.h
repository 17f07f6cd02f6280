// Field values in and out of raw DBF bytes: C blank-padded Windows-1252,
// N right-aligned ASCII rounded to the field's decimals, D yyyymmdd or
// blanks, L T/F (blank or '?' = empty). Above this layer text is UTF-8.
// Errors name the field. Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/table_definition.h"
#include "engine/value.h"

namespace vantrel::engine::fieldcodec {

// --- reading (raw is exactly the field's width) ---
bool isBlank(const FieldDefinition& f, std::string_view raw);
Value decode(const FieldDefinition& f, std::string_view raw);  // null when empty; kCorrupt when unreadable
std::string asString(const FieldDefinition& f, std::string_view raw);
int64_t asInteger(const FieldDefinition& f, std::string_view raw);
double asFloat(const FieldDefinition& f, std::string_view raw);
bool asBool(const FieldDefinition& f, std::string_view raw);
Date asDate(const FieldDefinition& f, std::string_view raw);

// --- writing (out has room for the field's width) ---
void clear(const FieldDefinition& f, char* out);
void encodeText(const FieldDefinition& f, std::string_view utf8, char* out);
void encodeNumber(const FieldDefinition& f, double v, char* out);
void encodeInteger(const FieldDefinition& f, int64_t v, char* out);
void encodeBool(const FieldDefinition& f, bool v, char* out);
void encodeDate(const FieldDefinition& f, Date v, char* out);
void encode(const FieldDefinition& f, const Value& v, char* out);

// A number as an N field of this width and decimals would store it
// (rounded as roundMoney in engine/money.h rounds), or nullopt
// when it does not fit.
std::optional<std::string> formatNumber(double v, int width, int decimals);

// Whether the field holds this value: text compares without trailing
// blanks (optionally ignoring case, or as a prefix), numbers by value,
// dates and logicals exactly. A text value for an N, D or L field is
// parsed as setString would; one that does not parse matches nothing.
bool matches(const FieldDefinition& f, std::string_view raw, const Value& v, bool caseInsensitive = false,
             bool partial = false);

}  // namespace vantrel::engine::fieldcodec
