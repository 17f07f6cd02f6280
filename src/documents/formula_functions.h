// The function library of the formula language, one table row per
// function: its name, how many arguments it takes and how it checks their
// types and computes its value. The summaries (Sum, Count, ...) are not
// here: the parser binds them to the report. Private to the formula language.
#pragma once

#include <string>
#include <vector>

#include "documents/formula_nodes.h"

namespace vantrel::documents::formula {

// The call of the function spelt `written` (in any case) with `args`.
// Throws FormulaError for an unknown name, a wrong number of arguments or
// an argument of the wrong type.
NodePtr callFunction(const std::string& written, std::vector<NodePtr> args, size_t pos);

// Throws "NAME takes LOW to HIGH arguments, not COUNT" at `pos` when
// `count` is out of range.
void checkArity(const std::string& shown, size_t count, size_t low, size_t high, size_t pos);

}  // namespace vantrel::documents::formula
