/*
 * Turns parsed statements into plans the engine runs. planSelect registers the FROM and JOIN
 * sources in a Planner and marks every field the statement reads. It then lays out a compact row
 * per source and one joined row holding just those fields, and compiles WHERE, ON, result columns,
 * GROUP BY, ORDER BY and TOP against these layouts. Conditions that read one table become filter
 * text for that table's cursor, with a tag chosen for it. ON equalities between a source and
 * earlier ones become hash keys; other terms are checked on the joined row. All use() calls must
 * precede layOut, and layOut any compile. Every compile threads the shared slot count m_slots.
 */
#include "engine/sql_plan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/codepage.h"
#include "engine/date.h"
#include "engine/error.h"
#include "engine/expression.h"
#include "engine/expression_compiler.h"
#include "engine/text.h"

namespace vantrel::engine::sql {
namespace {

using syntax::NodeKind;
using syntax::SyntaxNode;
using syntax::Token;
using syntax::TokenKind;

// An aggregate is recognised only as a call whose name equals one of these five exactly; any other
// call is an ordinary function.
Aggregate aggregateOf(const SyntaxNode& n) {
  if (n.kind != NodeKind::kCall) return Aggregate::kNone;
  if (n.name == "SUM") return Aggregate::kSum;
  if (n.name == "COUNT") return Aggregate::kCount;
  if (n.name == "MIN") return Aggregate::kMin;
  if (n.name == "MAX") return Aggregate::kMax;
  if (n.name == "AVG") return Aggregate::kAvg;
  return Aggregate::kNone;
}

// Refuses aggregates below `n` (they stand only as a whole column).
void noAggregates(const SyntaxNode& n, const char* where) {
  // Walks the whole tree, so an aggregate at any depth is refused with the clause named in the
  // message.
  if (aggregateOf(n) != Aggregate::kNone)
    throw SyntaxError(n.name + " is not allowed " + std::string(where), n.pos);
  for (const auto& a : n.args) noAggregates(*a, where);
}

// The AND terms of a condition, through nested ANDs.
void andTerms(const SyntaxNode& n, std::vector<const SyntaxNode*>& out) {
  // "A AND (B AND C)" yields A, B, C. An OR or any other node is kept whole as one term.
  if (n.kind == NodeKind::kAnd) {
    for (const auto& a : n.args) andTerms(*a, out);
  } else {
    out.push_back(&n);
  }
}

// One to 10 characters, each a letter, digit or '_'. "TOTAL_AMT" passes; "TOTAL AMT" and an
// 11-character name fail.
bool validColumnName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Drops any directory up to the last '/' or '\\', upper-cases the rest and removes a trailing
// ".DBF": "dir/hawb.dbf" gives "HAWB".
std::string tableNameOf(const TableRef& ref) {
  std::string name = ref.name;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  name = asciiUpper(name);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DBF") == 0) name.resize(name.size() - 4);
  return name;
}

// Condition text for a cursor: a part of the statement with "H.FIELD"
// written "FIELD" and every '?' turned into a named parameter, so that it
// compiles against the table alone with the statement's values.
std::string rewrite(const Statement& st, const SyntaxNode& term, const Params& in, Params& out) {
  // The text between tokens (spaces, line breaks) is copied as it stands, from `last` up to the
  // next token.
  std::string text;
  size_t last = term.begin;
  // Tokens are in text order: start at the term's first one, so a
  // statement with many terms is not read once per term.
  auto from = std::lower_bound(st.tokens.begin(), st.tokens.end(), term.begin,
                               [](const Token& t, size_t pos) { return t.pos < pos; });
  for (auto it = from; it != st.tokens.end() && it->pos < term.end; ++it) {
    const Token& t = *it;
    // The end token carries no text and is skipped.
    if (t.kind == TokenKind::kEnd) continue;
    text.append(st.text, last, t.pos - last);
    // "H.STATUS" is written "STATUS", since the cursor's condition compiles against the table
    // alone.
    if (t.kind == TokenKind::kName && !t.qualifier.empty()) {
      text += t.text;
    } else if (t.kind == TokenKind::kParam) {
      // The third '?' (index 2) becomes ":_P2", and out.named["_P2"] takes positional[2]. An index
      // past the supplied values is written but left unbound.
      std::string name = "_P" + std::to_string(t.paramIndex);
      text += ":" + name;
      if (static_cast<size_t>(t.paramIndex) < in.positional.size())
        out.named[name] = in.positional[t.paramIndex];
    } else {
      text.append(st.text, t.pos, t.end - t.pos);
    }
    last = t.end;
  }
  return text;
}

// Chooses the tag whose key range is narrowest for a filter: equality
// ranges first, then the longest bounds.
std::string bestTag(const TableInfo& table, const std::string& filter, const Params& params) {
  // Compiles the filter once and asks each tag's key expression for the range it allows. Tags with
  // no range are skipped.
  if (table.tags.empty() || filter.empty()) return {};
  RecordLayout layout(table.fields);
  Expression e = Expression::compile(filter, layout, params);
  std::string best;
  size_t bestScore = 0;
  for (const TagDefinition& tag : table.tags) {
    std::optional<KeyRange> r = KeyExpression::compile(tag, layout).rangeFor(e);
    if (!r) continue;
    // An equality range gets 1000 on top of its bound lengths, so "KEY = 'ABC123'" with 6-byte
    // bounds scores 1012 and beats a range with two 8-byte bounds (16). The comparison is strict,
    // so on a tie the earlier tag is kept.
    size_t score = r->low.size() + r->high.size() + (r->low == r->high ? 1000 : 0);
    if (score > bestScore) {
      bestScore = score;
      best = tag.name;
    }
  }
  return best;
}

class Planner {
 public:
  Planner(const Statement& st, const Params& params, const TableLookup& lookup)
      : m_st(st), m_params(params), m_lookup(lookup) {}

  // --- sources and names ---

  void addSource(const TableRef& ref) {
    // A subquery is planned first, recursively; its result row's fields become this source's
    // fields.
    SourcePlan s;
    if (ref.subquery) {
      s.subquery = std::make_shared<SelectPlan>(planSelect(m_st, *ref.subquery, m_params, m_lookup));
      s.table.fields = s.subquery->output.fields();
      // A subquery is named only by its alias, which may be empty.
      s.qualifier = asciiUpper(ref.alias);
    } else {
      s.table = m_lookup(ref);
      // Without an alias, a table is named by its file name: "dir/hawb.dbf" gives "HAWB".
      s.qualifier = ref.alias.empty() ? tableNameOf(ref) : asciiUpper(ref.alias);
    }
    // m_fieldByName, m_used and m_sources grow together, so an index s means the same source in
    // each.
    auto& byName = m_fieldByName.emplace_back();
    for (size_t f = 0; f < s.table.fields.size(); ++f) {
      auto [it, added] = byName.emplace(asciiUpper(s.table.fields[f].name), static_cast<int>(f));
      // A second field with the same upper-case name turns the entry into kAmbiguousField, so
      // neither field can be named.
      if (!added) it->second = kAmbiguousField;  // a file naming two fields alike
    }
    m_used.emplace_back();
    m_sources.push_back(std::move(s));
  }

  // (source, field of that source), or (-1, kNoSuchField / kAmbiguousField).
  // Names are looked up by hash: a statement reading thousands of fields
  // plans in time linear in them.
  std::pair<int, int> find(const std::string& qualifier, const std::string& name) const {
    // "ID" found in sources 0 and 1 gives (-1, kAmbiguousField); "H.ID" looks only in the source
    // named H and gives (0, its field).
    std::string q = asciiUpper(qualifier);
    std::string n = asciiUpper(name);
    std::pair<int, int> found{-1, kNoSuchField};
    for (size_t s = 0; s < m_sources.size(); ++s) {
      if (!q.empty() && m_sources[s].qualifier != q) continue;
      auto it = m_fieldByName[s].find(n);
      if (it == m_fieldByName[s].end()) continue;
      if (found.first >= 0 || it->second == kAmbiguousField) return {-1, kAmbiguousField};
      found = {static_cast<int>(s), it->second};
    }
    return found;
  }

  // Marks the fields a tree reads.
  void use(const SyntaxNode& n) {
    // Only fields that resolve are marked; unknown names are left for the compiler to report.
    if (n.kind == NodeKind::kField) {
      auto [s, f] = find(n.qualifier, n.name);
      if (s >= 0) m_used[s].insert(f);
    }
    for (const auto& a : n.args) use(*a);
  }

  void useAll(int source) {
    for (size_t f = 0; f < m_sources[source].table.fields.size(); ++f)
      m_used[source].insert(static_cast<int>(f));
  }

  // Lays out the compact rows and the joined row once every use is known.
  void layOut() {
    // The joined row lists each source's used fields in source order. If source 0's compact record
    // is 11 bytes long, it gets offset 1 and source 1 starts at 11.
    std::vector<FieldDefinition> joined;
    uint32_t offset = 1;
    m_joinedIndex.resize(m_sources.size());
    m_compactIndex.resize(m_sources.size());
    for (size_t s = 0; s < m_sources.size(); ++s) {
      SourcePlan& src = m_sources[s];
      // A subquery's row is its result row as it is.
      if (src.subquery) useAll(static_cast<int>(s));
      std::vector<FieldDefinition> fields;
      // m_used is an ordered set, so compact fields keep the table's field order. Both index maps
      // record where field f landed.
      for (int f : m_used[s]) {
        m_compactIndex[s][f] = static_cast<int>(fields.size());
        m_joinedIndex[s][f] = static_cast<int>(joined.size());
        src.columns.push_back(f);
        fields.push_back(src.table.fields[f]);
        joined.push_back(src.table.fields[f]);
      }
      src.layout = RecordLayout(fields);
      src.joinedOffset = offset;
      offset += src.layout.recordLength() - 1;
    }
    m_joined = RecordLayout(joined);
  }

  // Errors from find pass through as codes. A found field must have been marked by use(), or at()
  // throws.
  FieldResolver joinedResolver() const {
    return [this](const std::string& q, const std::string& name) {
      auto [s, f] = find(q, name);
      return s < 0 ? f : m_joinedIndex[s].at(f);
    };
  }

  FieldResolver compactResolver(int source) const {
    return [this, source](const std::string& q, const std::string& name) {
      auto [s, f] = find(q, name);
      if (s < 0) return f;
      // A field of any other source reads as unknown here, so an expression compiled against one
      // compact row cannot reach another table.
      return s == source ? m_compactIndex[s].at(f) : kNoSuchField;
    };
  }

  // Each compiler starts from the slots used so far and hands back its new count, so all nodes of
  // one plan share one scratch numbering.
  NodePtr compile(const SyntaxNode& n, const RecordLayout& layout, FieldResolver resolver) {
    ExpressionCompiler c(layout, m_params, std::move(resolver), m_slots);
    NodePtr node = c.compile(n);
    m_slots = c.slots();
    return node;
  }

  std::shared_ptr<const LogicalNode> condition(const SyntaxNode& n, const RecordLayout& layout,
                                               FieldResolver resolver) {
    ExpressionCompiler c(layout, m_params, std::move(resolver), m_slots);
    auto node = c.compileCondition(n);
    m_slots = c.slots();
    return node;
  }

  // Conditions that read only source s go to its reader; for a table as
  // text for its cursor, for a subquery as nodes over its compact row.
  void pushDown(int s, const std::vector<const SyntaxNode*>& terms) {
    // A subquery has no cursor, so its own terms become compiled filters on its compact row.
    SourcePlan& src = m_sources[s];
    if (terms.empty()) return;
    if (src.subquery) {
      for (const SyntaxNode* t : terms)
        src.rowFilters.push_back(condition(*t, src.layout, compactResolver(s)));
      return;
    }
    // The filter gets the statement's named parameters, plus an _Pn entry for each '?' that
    // rewrite meets.
    src.filterParams.named = m_params.named;
    for (const SyntaxNode* t : terms) {
      // Terms are joined as "(A) AND (B)", so an OR inside a term keeps its meaning.
      if (!src.filter.empty()) src.filter += " AND ";
      src.filter += "(" + rewrite(m_st, *t, m_params, src.filterParams) + ")";
    }
    src.tag = bestTag(src.table, src.filter, src.filterParams);
  }

  // ON of source s (s >= 1): its own conditions go down, "earlier = this"
  // equalities become hash keys, the rest is checked on the joined row.
  void planJoin(int s, const SyntaxNode& on) {
    // A term reading only source s filters that source before joining. An equality of s against
    // earlier sources becomes a hash key. Anything else goes to `on`, compiled over the joined
    // row.
    std::vector<const SyntaxNode*> terms, own;
    andTerms(on, terms);
    for (const SyntaxNode* t : terms) {
      std::set<int> read = sourcesOf(*t);
      if (read.size() == 1 && *read.begin() == s) {
        own.push_back(t);
        continue;
      }
      // Only '=' comparisons are tried as keys; a failed attempt falls through to the residual
      // check.
      if (t->kind == NodeKind::kCompare && t->op == TokenKind::kEq && joinKey(s, *t)) continue;
      m_sources[s].on.push_back(condition(*t, m_joined, joinedResolver()));
    }
    pushDown(s, own);
  }

  // Either side may be this source's: for "D.HID = H.ID" with D as source 1 and H as source 0,
  // D.HID is compiled as the build key on D's compact row and H.ID as the probe key on the joined
  // row.
  bool joinKey(int s, const SyntaxNode& eq) {
    for (int side = 0; side < 2; ++side) {
      const SyntaxNode& mine = *eq.args[side];
      const SyntaxNode& earlier = *eq.args[1 - side];
      std::set<int> a = sourcesOf(mine), b = sourcesOf(earlier);
      // Requires one side to read only s and the other to read at least one source, all of them
      // before s.
      if (a != std::set<int>{s} || b.empty() || *b.rbegin() >= s) continue;
      NodePtr build = compile(mine, m_sources[s].layout, compactResolver(s));
      NodePtr probe = compile(earlier, m_joined, joinedResolver());
      if (build->type != probe->type) return false;  // the residual compile reports it
      m_sources[s].buildKeys.push_back(std::move(build));
      m_sources[s].probeKeys.push_back(std::move(probe));
      return true;
    }
    return false;
  }

  std::set<int> sourcesOf(const SyntaxNode& n) const {
    std::set<int> out;
    sourcesOf(n, out);
    return out;
  }

  // Decimals of a computed number column: as many as its fields and
  // literals show, at least 4 when it divides.
  int decimalsOf(const SyntaxNode& n) const {
    int d = 0;
    if (n.kind == NodeKind::kField) {
      auto [s, f] = find(n.qualifier, n.name);
      if (s >= 0 && m_sources[s].table.fields[f].type == FieldType::kNumeric)
        d = m_sources[s].table.fields[f].decimals;
    } else if (n.kind == NodeKind::kNumber) {
      size_t dot = n.name.find('.');
      if (dot != std::string::npos) d = static_cast<int>(n.name.size() - dot - 1);
    } else if (n.kind == NodeKind::kArithmetic && n.op == TokenKind::kSlash) {
      d = 4;
    }
    for (const auto& a : n.args) d = std::max(d, decimalsOf(*a));
    return std::min(d, 18);
  }

  // The plain field a tree is, or nullopt.
  std::optional<std::pair<int, int>> plainField(const SyntaxNode& n) const {
    if (n.kind != NodeKind::kField) return std::nullopt;
    auto [s, f] = find(n.qualifier, n.name);
    if (s < 0) return std::nullopt;
    return std::make_pair(s, f);
  }

  const Statement& m_st;
  const Params& m_params;
  const TableLookup& m_lookup;
  std::vector<SourcePlan> m_sources;
  std::vector<std::unordered_map<std::string, int>> m_fieldByName;  // upper-case name -> field, per source
  std::vector<std::set<int>> m_used;
  std::vector<std::map<int, int>> m_joinedIndex, m_compactIndex;
  RecordLayout m_joined;
  size_t m_slots = 0;

 private:
  // Unresolved names add nothing, so a term without known fields reads no source.
  void sourcesOf(const SyntaxNode& n, std::set<int>& out) const {
    if (n.kind == NodeKind::kField) {
      auto [s, f] = find(n.qualifier, n.name);
      if (s >= 0) out.insert(s);
    }
    for (const auto& a : n.args) sourcesOf(*a, out);
  }
};

// Text keeps its compiled width clamped to 1..750. Numbers are 20 wide with the decimals passed
// in. Dates take 8 and logicals 1.
FieldDefinition definitionFor(const ExpressionNode& node, int decimals) {
  FieldDefinition f;
  switch (node.type) {
    case ValueType::kText:
      f.type = FieldType::kCharacter;
      f.width = static_cast<int>(std::clamp<size_t>(static_cast<const TextNode&>(node).width, 1, 750));
      break;
    case ValueType::kNumber:
      f.type = FieldType::kNumeric;
      f.width = 20;
      f.decimals = decimals;
      break;
    case ValueType::kDate:
      f.type = FieldType::kDate;
      f.width = 8;
      break;
    case ValueType::kLogical:
      f.type = FieldType::kLogical;
      f.width = 1;
      break;
  }
  return f;
}

// Gives every column a distinct valid name: ORDER_NUM, ORDER_NUM1, ...
// Names taken are hashed and each base remembers the last number it got
// (numbers below it stay taken), so thousands of columns repeating one
// name are named in linear time.
class ColumnNames {
 public:
  // Taken names are compared in upper case, but the name is returned as given. For "ORDER_NUM",
  // later calls give ORDER_NUM1, ORDER_NUM2, and so on.
  std::string unique(const std::string& base) {
    if (m_taken.insert(asciiUpper(base)).second) return base;
    int& i = m_lastNumber[asciiUpper(base)];
    for (;;) {
      std::string suffix = std::to_string(++i);
      // The base is cut so name plus number stays within 10 characters: "ABCDEFGHIJ" becomes
      // "ABCDEFGHI1", and from 10 on "ABCDEFGH10".
      std::string n = base.substr(0, 10 - suffix.size()) + suffix;
      if (m_taken.insert(asciiUpper(n)).second) return n;
    }
  }

 private:
  std::unordered_set<std::string> m_taken;  // upper case
  std::unordered_map<std::string, int> m_lastNumber;
};

}  // namespace

SelectPlan planSelect(const Statement& st, const Select& select, const Params& params,
                      const TableLookup& lookup) {
  // Sources are numbered in statement order: FROM is 0 and the n-th JOIN is n.
  Planner p(st, params, lookup);
  p.addSource(select.from);
  for (const Join& j : select.joins) p.addSource(j.table);

  // Every field the statement reads, so the compact rows hold just those.
  for (const SelectItem& item : select.items) {
    // '*' or 'T1.*' marks every field of the matching sources.
    if (item.allColumns) {
      bool any = false;
      for (size_t s = 0; s < p.m_sources.size(); ++s) {
        if (!item.qualifier.empty() && p.m_sources[s].qualifier != asciiUpper(item.qualifier)) continue;
        p.useAll(static_cast<int>(s));
        any = true;
      }
      if (!any) throw SyntaxError("no table " + item.qualifier + " in FROM", item.pos);
    } else {
      p.use(*item.expr);
    }
  }
  std::vector<const SyntaxNode*> whereTerms, joinTerms;
  if (select.where) {
    noAggregates(*select.where, "in WHERE");
    p.use(*select.where);
    andTerms(*select.where, whereTerms);
  }
  for (const Join& j : select.joins) {
    noAggregates(*j.on, "in ON");
    p.use(*j.on);
  }
  for (const Expr& g : select.groupBy) {
    noAggregates(*g, "in GROUP BY");
    p.use(*g);
  }
  for (const OrderItem& o : select.orderBy) p.use(*o.expr);
  // Every clause has been marked by now; after this, nothing may add a used field.
  p.layOut();

  SelectPlan plan;
  FieldResolver joined = p.joinedResolver();

  // WHERE: checked whole once for names and types, then split.
  if (select.where) p.condition(*select.where, p.m_joined, joined);
  std::vector<const SyntaxNode*> first;
  for (const SyntaxNode* t : whereTerms) {
    std::set<int> read = p.sourcesOf(*t);
    // Terms that read no source, or only source 0, filter source 0's cursor. Terms reading any
    // joined source stay on the joined row.
    if (read.empty() || read == std::set<int>{0})
      first.push_back(t);
    else
      plan.where.push_back(p.condition(*t, p.m_joined, joined));
  }
  p.pushDown(0, first);
  for (size_t j = 0; j < select.joins.size(); ++j) {
    // Join j plans source j + 1.
    p.m_sources[j + 1].left = select.joins[j].left;
    p.planJoin(static_cast<int>(j + 1), *select.joins[j].on);
  }

  // Result columns.
  ColumnNames names;
  for (const SelectItem& item : select.items) {
    if (item.allColumns) {
      for (size_t s = 0; s < p.m_sources.size(); ++s) {
        const SourcePlan& src = p.m_sources[s];
        if (!item.qualifier.empty() && src.qualifier != asciiUpper(item.qualifier)) continue;
        for (int f : src.columns) {
          OutputColumn c;
          c.field = src.table.fields[f];
          c.field.name = names.unique(c.field.name);
          // '*' columns are copied from the joined row, not recomputed.
          c.copyFrom = p.m_joinedIndex[s].at(f);
          plan.columns.push_back(std::move(c));
        }
      }
      continue;
    }
    OutputColumn c;
    const SyntaxNode& e = *item.expr;
    std::string base = "EXPR";
    c.aggregate = aggregateOf(e);
    if (c.aggregate != Aggregate::kNone) {
      plan.grouped = true;
      base = e.name;
      // Only COUNT accepts '*'; any aggregate with no argument or more than one is refused.
      bool star = e.args.size() == 1 && e.args[0]->kind == NodeKind::kStar;
      if (e.args.size() != 1 || (star && c.aggregate != Aggregate::kCount))
        throw SyntaxError(e.name + " takes one argument", e.pos);
      for (const auto& a : e.args) noAggregates(*a, "inside another aggregate");
      if (!star) c.value = p.compile(*e.args[0], p.m_joined, joined);
      auto plain = star ? std::nullopt : p.plainField(*e.args[0]);
      switch (c.aggregate) {
        case Aggregate::kCount:
          // COUNT is numeric, 10 wide with no decimals. SUM and AVG are 20 wide, and AVG gets at
          // least 4 decimals.
          c.field = FieldDefinition{"", FieldType::kNumeric, 10, 0};
          break;
        case Aggregate::kSum:
        case Aggregate::kAvg:
          if (c.value->type != ValueType::kNumber)
            throwTypeMismatch(e.name + " needs a number, not a " + typeName(c.value->type), e.pos);
          c.field = FieldDefinition{"", FieldType::kNumeric, 20, p.decimalsOf(*e.args[0])};
          if (c.aggregate == Aggregate::kAvg) c.field.decimals = std::max(c.field.decimals, 4);
          break;
        default:
          // MIN and MAX of a plain field keep that field's definition; of a computed value, the
          // type the compiler found.
          c.field = plain ? p.m_sources[plain->first].table.fields[plain->second]
                          : definitionFor(*c.value, p.decimalsOf(*e.args[0]));
          break;
      }
    } else {
      noAggregates(e, "inside an expression: write it as a column of its own");
      // A plain field is copied from the joined row and keeps its name and definition.
      if (auto plain = p.plainField(e)) {
        c.field = p.m_sources[plain->first].table.fields[plain->second];
        c.copyFrom = p.m_joinedIndex[plain->first].at(plain->second);
        base = c.field.name;
      } else {
        c.value = p.compile(e, p.m_joined, joined);
        c.field = definitionFor(*c.value, p.decimalsOf(e));
      }
    }
    // An alias replaces the base name, whether that base is EXPR, the aggregate name or the field
    // name.
    if (!item.alias.empty()) {
      if (!validColumnName(item.alias))
        throw SyntaxError("column name " + item.alias + " must have 1 to 10 letters, digits or '_'",
                          item.pos);
      base = item.alias;
    }
    c.field.name = names.unique(base);
    plan.columns.push_back(std::move(c));
  }
  std::vector<FieldDefinition> out;
  for (const OutputColumn& c : plan.columns) out.push_back(c.field);
  plan.output = RecordLayout(out);

  for (const Expr& g : select.groupBy) {
    plan.grouped = true;
    plan.groupKeys.push_back(p.compile(*g, p.m_joined, joined));
  }

  // ORDER BY names a result column (by name or number) or, for plain
  // queries, any expression over the tables.
  FieldResolver outputNames = [&plan](const std::string& q, const std::string& name) {
    if (!q.empty()) return kNoSuchField;
    int i = plan.output.fieldIndex(name);
    return i < 0 ? kNoSuchField : i;
  };
  for (const OrderItem& o : select.orderBy) {
    SortKey k;
    k.descending = o.descending;
    const SyntaxNode& e = *o.expr;
    // "ORDER BY 2" sorts on result column index 1. Zero, 2.5 or a number above the column count is
    // refused.
    if (e.kind == NodeKind::kNumber) {
      double n = std::strtod(e.name.c_str(), nullptr);
      if (n < 1 || n > static_cast<double>(plan.columns.size()) || n != static_cast<int>(n))
        throw SyntaxError("ORDER BY " + e.name + ": no such result column", e.pos);
      k.onOutput = true;
      k.node = makeField(plan.output.field(static_cast<int>(n) - 1),
                         plan.output.offset(static_cast<int>(n) - 1), static_cast<int>(n) - 1);
    } else if ((e.kind == NodeKind::kField && e.qualifier.empty() && plan.output.fieldIndex(e.name) >= 0) ||
               plan.grouped) {
      k.onOutput = true;
      noAggregates(e, "in ORDER BY: give the column a name and order by it");
      k.node = p.compile(e, plan.output, outputNames);
    } else {
      noAggregates(e, "in ORDER BY");
      k.node = p.compile(e, p.m_joined, joined);
    }
    plan.sortKeys.push_back(std::move(k));
  }

  if (select.top) {
    // Compiled with no layout or resolver and evaluated without a row. A parameter gives the
    // supplied value; a value that is not a number reads as -1 and is refused.
    NodePtr n = p.compile(*select.top, RecordLayout(), {});
    Scratch none;
    double v = n->type == ValueType::kNumber ? static_cast<const NumberNode&>(*n).eval(nullptr, none) : -1;
    if (v < 0 || v != static_cast<double>(static_cast<uint64_t>(v)))
      throw SyntaxError("TOP needs a whole number", select.top->pos);
    plan.top = static_cast<uint64_t>(v);
  }
  plan.distinct = select.distinct;
  // Sources move into the plan last, after every resolver that reads them has run.
  plan.sources = std::move(p.m_sources);
  plan.joined = p.m_joined;
  plan.slots = p.m_slots;
  return plan;
}

namespace {

WritePlan planWrite(const Statement& st, const TableRef& table, const Expr& where,
                    const std::vector<Update::Assignment>& assignments, const Params& params,
                    const TableLookup& lookup) {
  // Writing statements work on one table; a subquery here is refused.
  if (table.subquery) throw SyntaxError("a table name is needed here, not a SELECT", table.pos);
  Planner p(st, params, lookup);
  p.addSource(table);
  if (where) {
    noAggregates(*where, "in WHERE");
    p.use(*where);
  }
  for (const auto& a : assignments) {
    noAggregates(*a.value, "in SET");
    p.use(*a.value);
  }
  p.layOut();
  WritePlan plan;
  if (where) {
    // Compiled only to report bad names or types against the table's compact row; the node is
    // discarded.
    p.condition(*where, p.m_sources[0].layout, p.compactResolver(0));
    std::vector<const SyntaxNode*> terms;
    andTerms(*where, terms);
    // All terms go to the table's cursor filter text.
    p.pushDown(0, terms);
  }
  for (const auto& a : assignments) {
    // Looked up without a qualifier, since the parser keeps only the column part of "H.STATUS".
    auto [s, f] = p.find("", a.column);
    if (s < 0)
      throw Error(ErrorCode::kFieldNotFound,
                  "unknown field " + a.column + " at position " + std::to_string(a.pos + 1));
    // Pairs the table's field index with the value compiled over the compact row.
    plan.assignments.emplace_back(f, p.compile(*a.value, p.m_sources[0].layout, p.compactResolver(0)));
  }
  plan.source = std::move(p.m_sources[0]);
  plan.slots = p.m_slots;
  return plan;
}

// NULL written as a parameter: the compiler accepts it only in comparisons.
bool isNullParam(const SyntaxNode& v, const Params& params) {
  // A positional parameter is NULL only when it was supplied and is null. A named one is found by
  // case-insensitive name, and the first match decides.
  if (v.kind != NodeKind::kParam) return false;
  if (v.paramIndex >= 0)
    return static_cast<size_t>(v.paramIndex) < params.positional.size() &&
           params.positional[v.paramIndex].isNull();
  for (const auto& [name, value] : params.named)
    if (asciiUpper(name) == asciiUpper(v.name)) return value.isNull();
  return false;
}

}  // namespace

WritePlan planDelete(const Statement& st, const Delete& del, const Params& params,
                     const TableLookup& lookup) {
  return planWrite(st, del.table, del.where, {}, params, lookup);
}

WritePlan planUpdate(const Statement& st, const Update& update, const Params& params,
                     const TableLookup& lookup) {
  return planWrite(st, update.table, update.where, update.assignments, params, lookup);
}

std::vector<std::pair<int, Value>> planInsert(const Insert& insert, const Params& params,
                                              const TableInfo& table) {
  TableDefinition def;
  def.fields = table.fields;
  std::vector<std::pair<int, size_t>> targets;
  if (insert.columns.empty()) {
    // Without a column list, values fill the first fields in order; fewer values than fields is
    // allowed. The error points at the first extra value.
    if (insert.values.size() > table.fields.size())
      throw SyntaxError("more values than the table has fields", insert.values[table.fields.size()]->pos);
    for (size_t i = 0; i < insert.values.size(); ++i)
      targets.emplace_back(static_cast<int>(i), insert.values[i]->pos);
  } else {
    if (insert.columns.size() != insert.values.size())
      throw SyntaxError(std::to_string(insert.columns.size()) + " columns but " +
                            std::to_string(insert.values.size()) + " values",
                        insert.values.front()->pos);
    for (const auto& [name, pos] : insert.columns) {
      int f = def.fieldIndex(name);
      if (f < 0)
        throw Error(ErrorCode::kFieldNotFound,
                    "unknown field " + name + " at position " + std::to_string(pos + 1));
      targets.emplace_back(f, pos);
    }
  }
  std::vector<std::pair<int, Value>> out;
  RecordLayout none;
  for (size_t i = 0; i < insert.values.size(); ++i) {
    const SyntaxNode& v = *insert.values[i];
    int f = targets[i].first;
    Value value;
    // A NULL literal or NULL parameter leaves `value` null, and valueForField returns it
    // unchanged.
    if (v.kind != NodeKind::kNull && !isNullParam(v, params)) {
      // Compiled with an empty layout and evaluated once without a row.
      ExpressionCompiler c(none, params);
      NodePtr node = c.compile(v);
      ScratchScope scope(c.slots());
      value = valueOf(*node, nullptr, scope.get());
    }
    try {
      out.emplace_back(f, valueForField(table.fields[f], value));
    } catch (const Error& e) {
      // The field's type error is repeated with the value's 1-based position.
      throw Error(e.code(), std::string(e.what()) + " at position " + std::to_string(v.pos + 1));
    }
  }
  return out;
}

Value valueOf(const ExpressionNode& node, const char* row, Scratch& scratch) {
  switch (node.type) {
    case ValueType::kText:
      // Text nodes evaluate to code page 1252 bytes, converted to UTF-8 for the Value.
      return Value(cp1252ToUtf8(static_cast<const TextNode&>(node).eval(row, scratch)));
    case ValueType::kNumber:
      return Value(static_cast<const NumberNode&>(node).eval(row, scratch));
    case ValueType::kDate: {
      int64_t jd = static_cast<const DateNode&>(node).eval(row, scratch);
      // Julian day 0 stands for an empty date.
      return jd ? Value(Date::fromJulianDay(jd)) : Value(Date());
    }
    case ValueType::kLogical:
      return Value(static_cast<const LogicalNode&>(node).eval(row, scratch));
  }
  return Value();
}

// Null passes unchanged. Otherwise the value's type must match the field's.
Value valueForField(const FieldDefinition& field, const Value& v) {
  if (v.isNull()) return v;
  auto mismatch = [&](const char* wanted) -> Value {
    throw Error(ErrorCode::kTypeMismatch, "field " + field.name + " takes " + wanted);
  };
  switch (field.type) {
    case FieldType::kCharacter:
      return v.type() == Value::Type::kText ? v : mismatch("a text");
    case FieldType::kNumeric:
      return v.type() == Value::Type::kNumber ? v : mismatch("a number");
    case FieldType::kLogical:
      return v.type() == Value::Type::kLogical ? v : mismatch("TRUE or FALSE");
    case FieldType::kDate:
      // An empty date becomes null. Text is read with Date::fromMdy, so '' gives null when fromMdy
      // reads it as an empty date.
      if (v.type() == Value::Type::kDate) return v.date().isEmpty() ? Value() : v;
      if (v.type() == Value::Type::kText) {
        std::optional<Date> d = Date::fromMdy(v.text());
        if (d) return d->isEmpty() ? Value() : Value(*d);
      }
      return mismatch("a date written 'm/d/yyyy' ('' for none)");
  }
  return v;
}

// Each type appends a fixed width: text cut or space-padded to its width ("AB" at width 5 gives
// "AB   "), numbers 8 bytes from encodeNumberKey, dates 8 characters (8 spaces when empty), and
// logicals one 'T' or 'F'.
void appendKey(const ExpressionNode& node, const char* row, Scratch& scratch, std::string& out) {
  char buf[8];
  switch (node.type) {
    case ValueType::kText: {
      std::string_view v = static_cast<const TextNode&>(node).eval(row, scratch);
      size_t width = static_cast<const TextNode&>(node).width;
      v = v.substr(0, width);
      out += v;
      out.append(width - v.size(), ' ');
      return;
    }
    case ValueType::kNumber:
      encodeNumberKey(static_cast<const NumberNode&>(node).eval(row, scratch), buf);
      out.append(buf, 8);
      return;
    case ValueType::kDate: {
      int64_t jd = static_cast<const DateNode&>(node).eval(row, scratch);
      out += jd ? Date::fromJulianDay(jd).toDtos() : std::string(8, ' ');
      return;
    }
    case ValueType::kLogical:
      out += static_cast<const LogicalNode&>(node).eval(row, scratch) ? 'T' : 'F';
      return;
  }
}

// Text is trimmed on the right and preceded by its 4-byte length in host byte order. "AB" and "AB
// " then give the same key, and a key built from several parts cannot run one text into the next.
void appendJoinKey(const ExpressionNode& node, const char* row, Scratch& scratch, std::string& out) {
  if (node.type != ValueType::kText) return appendKey(node, row, scratch, out);
  std::string_view v = trimRight(static_cast<const TextNode&>(node).eval(row, scratch));
  uint32_t n = static_cast<uint32_t>(v.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out += v;
}

}  // namespace vantrel::engine::sql
