// The SQL subset as parsed statements (see docs/sql.md for the grammar).
// Values and conditions are syntax trees of the expression language; the
// planner (sql_plan.h) resolves their names against the tables.
// Thread safety: pure functions; statements are plain values.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/expression_syntax.h"

namespace vantrel::engine::sql {

using Expr = std::shared_ptr<const syntax::SyntaxNode>;

struct Select;

// A table in FROM or JOIN: a name ("HAWB"), a file written as text
// ("C:/data/HAWB.DBF"), or a parenthesised SELECT.
struct TableRef {
  std::string name;
  bool quoted = false;  // written as a text: a file path
  std::shared_ptr<const Select> subquery;
  std::string alias;  // empty when none was given
  size_t pos = 0;
};

struct SelectItem {
  bool allColumns = false;  // '*' or 'T1.*'
  std::string qualifier;    // the T1 of 'T1.*'
  Expr expr;
  std::string alias;
  size_t pos = 0;
};

struct Join {
  TableRef table;
  bool left = false;  // LEFT [OUTER] JOIN; otherwise an inner join
  Expr on;
};

struct OrderItem {
  Expr expr;
  bool descending = false;
};

struct Select {
  Expr top;  // TOP n: a number or a parameter
  bool distinct = false;
  std::vector<SelectItem> items;
  std::optional<TableRef> into;  // SELECT ... INTO "file"
  TableRef from;
  std::vector<Join> joins;
  Expr where;
  std::vector<Expr> groupBy;
  std::vector<OrderItem> orderBy;
};

struct Delete {
  TableRef table;
  Expr where;
};

struct Insert {
  TableRef table;
  std::vector<std::pair<std::string, size_t>> columns;  // name and position; empty = every field in order
  std::vector<Expr> values;
};

struct Update {
  TableRef table;
  struct Assignment {
    std::string column;
    size_t pos = 0;
    Expr value;
  };
  std::vector<Assignment> assignments;
  Expr where;
};

struct Statement {
  std::string text;
  std::vector<syntax::Token> tokens;  // of the whole text, for rewriting filter parts
  std::variant<Select, Delete, Insert, Update> body;
};

// Throws SyntaxError with the position of the offending token.
Statement parse(std::string_view sql);

}  // namespace vantrel::engine::sql
