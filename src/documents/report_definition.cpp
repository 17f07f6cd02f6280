/*
 * Turns the plain-text report layout format into a ReportDefinition. splitLines joins
 * backslash-continued lines into logical lines and records where each piece began. LineReader
 * splits one logical line into quote-aware words and an optional ':' payload, and reports every
 * problem as a ReportError giving file, line and column. Parser dispatches on each line's first
 * word and fills one ReportDefinition; element lines must be indented under the latest section
 * line, and check() tests group references once all lines are read. placeOfFormulaError uses the
 * recorded spots to map a position inside formula text back to a file line and column.
 */
#include "documents/report_definition.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::asciiUpper;

// Compares ASCII letters without regard to case; words of different length never match.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One logical line: physical lines joined where a line ends with a
// backslash, with the place each piece came from.
struct LogicalLine {
  std::string text;
  struct Piece {
    size_t offset;  // in text
    int line;
    int column;  // 1-based column of text[offset] in the file
  };
  std::vector<Piece> pieces;

  // Uses the last piece starting at or before pos. Example: piece at offset 10, column 5, so pos
  // 13 maps to column 8. splitLines gives every line at least one piece, so front() always exists.
  std::pair<int, int> place(size_t pos) const {
    const Piece* p = &pieces.front();
    for (const Piece& q : pieces)
      if (q.offset <= pos) p = &q;
    return {p->line, p->column + int(pos - p->offset)};
  }
};

std::vector<LogicalLine> splitLines(std::string_view text) {
  std::vector<LogicalLine> out;
  LogicalLine current;
  bool continuing = false;
  int number = 0;
  size_t start = 0;
  // The <= lets an empty text or a trailing newline still produce a final empty line; the break
  // below ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    ++number;
    // Drops a carriage return so files with CRLF line ends parse the same way.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    size_t first = 0;
    // A continued piece loses its leading blanks and is joined with '\n', so formula errors can
    // count lines within one formula. Its recorded column is where the kept text starts.
    if (continuing) {
      first = raw.find_first_not_of(" \t");
      if (first == std::string_view::npos) first = raw.size();
      current.text += '\n';
    } else {
      current = LogicalLine();
    }
    std::string_view body = raw.substr(first);
    // Only a backslash that is the very last character continues the line, and it is not kept in
    // the text.
    bool more = !body.empty() && body.back() == '\\';
    if (more) body.remove_suffix(1);
    current.pieces.push_back({current.text.size(), number, int(first) + 1});
    current.text += body;
    continuing = more;
    if (!more) out.push_back(std::move(current));
    if (end == text.size()) break;
    start = end + 1;
  }
  // A backslash on the file's last line still keeps the pending text.
  if (continuing) out.push_back(std::move(current));
  return out;
}

struct Token {
  std::string text;  // as written, quotes included
  size_t pos = 0;
};

// Reads words of one logical line. A word runs to the next blank outside
// quotes; a ':' outside quotes ends the words and starts the payload.
class LineReader {
 public:
  LineReader(const LogicalLine& line, const std::string& fileName) : m_line(line), m_file(fileName) {}

  // The position is clamped to the text length, so "expected ..." errors at the end of a line
  // point just past its last character.
  [[noreturn]] void fail(size_t pos, const std::string& message) const {
    auto [l, c] = m_line.place(std::min(pos, m_line.text.size()));
    throw ReportError(m_file + " line " + std::to_string(l) + ", column " + std::to_string(c) + ": " +
                      message);
  }

  void skipBlanks() {
    while (m_pos < m_line.text.size() && std::isspace(static_cast<unsigned char>(m_line.text[m_pos])))
      ++m_pos;
  }
  bool atEnd() {
    skipBlanks();
    return m_pos >= m_line.text.size();
  }
  bool atPayload() {
    skipBlanks();
    return m_pos < m_line.text.size() && m_line.text[m_pos] == ':';
  }
  size_t pos() const { return m_pos; }
  void seek(size_t pos) { m_pos = pos; }

  // Quoted text may hold blanks and ':', and a doubled quote of the same kind stays inside; an
  // unclosed quote fails at the opening mark. The token keeps its quotes.
  Token word() {
    skipBlanks();
    Token t;
    t.pos = m_pos;
    const std::string& s = m_line.text;
    while (m_pos < s.size() && !std::isspace(static_cast<unsigned char>(s[m_pos])) && s[m_pos] != ':') {
      char c = s[m_pos];
      if (c == '"' || c == '\'') {
        size_t open = m_pos++;
        while (true) {
          if (m_pos >= s.size()) fail(open, "the text starting here has no closing quote");
          if (s[m_pos] == c) {
            if (m_pos + 1 < s.size() && s[m_pos + 1] == c) {
              m_pos += 2;
              continue;
            }
            ++m_pos;
            break;
          }
          ++m_pos;
        }
        continue;
      }
      ++m_pos;
    }
    t.text = s.substr(t.pos, m_pos - t.pos);
    return t;
  }

  Token requireWord(const char* what) {
    // A missing word is reported both at the end of the line and where the ':' payload starts.
    if (atEnd() || atPayload()) fail(m_pos, std::string("expected ") + what);
    return word();
  }

  // The rest of the line (after an optional ':'), as formula text.
  std::string rest(SourceSpot& spot, const char* what) {
    skipBlanks();
    if (m_pos < m_line.text.size() && m_line.text[m_pos] == ':') ++m_pos;
    skipBlanks();
    if (m_pos >= m_line.text.size()) fail(m_pos, std::string("expected ") + what);
    std::string text = m_line.text.substr(m_pos);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    auto [l, c] = m_line.place(m_pos);
    spot.line = l;
    spot.column = c;
    spot.continuationColumns.clear();
    for (const auto& piece : m_line.pieces)
      if (piece.offset > m_pos) spot.continuationColumns.push_back(piece.column);
    m_pos = m_line.text.size();
    return text;
  }

  // Rest of the line up to a top-level keyword (outside quotes, braces and
  // parentheses), e.g. the expression of a running total before "reset".
  std::string upToWord(std::initializer_list<const char*> stops, SourceSpot& spot) {
    skipBlanks();
    const std::string& s = m_line.text;
    size_t start = m_pos, i = m_pos;
    int depth = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"' || c == '\'') {
        for (++i; i < s.size(); ++i) {
          if (s[i] == c) {
            if (i + 1 < s.size() && s[i + 1] == c) {
              ++i;
              continue;
            }
            break;
          }
        }
        ++i;
        continue;
      }
      if (c == '(' || c == '{' || c == '[') ++depth;
      if (c == ')' || c == '}' || c == ']') --depth;
      if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
        size_t w = i + 1;
        while (w < s.size() && std::isspace(static_cast<unsigned char>(s[w]))) ++w;
        size_t e = w;
        while (e < s.size() && std::isalpha(static_cast<unsigned char>(s[e]))) ++e;
        std::string_view next(s.data() + w, e - w);
        bool stop = std::any_of(stops.begin(), stops.end(), [&](const char* k) { return sameWord(next, k); });
        if (stop && (e == s.size() || std::isspace(static_cast<unsigned char>(s[e])))) break;
      }
      ++i;
    }
    std::string text = s.substr(start, i - start);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty()) fail(start, "expected a formula");
    auto [l, c] = m_line.place(start);
    spot.line = l;
    spot.column = c;
    m_pos = i;
    return text;
  }

 private:
  const LogicalLine& m_line;
  const std::string& m_file;
  size_t m_pos = 0;
};

// "text" or 'text' with the quote doubled inside.
std::optional<std::string> unquote(std::string_view t) {
  if (t.size() < 2 || (t.front() != '"' && t.front() != '\'') || t.back() != t.front()) return std::nullopt;
  char q = t.front();
  std::string out;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    out += t[i];
    if (t[i] == q) ++i;
  }
  return out;
}

std::optional<uint32_t> parseColor(std::string_view t) {
  // A '#' and six hex digits, all of which strtoul must use up, give the RGB value; otherwise a
  // name from the table is tried, ignoring case.
  if (t.size() == 7 && t[0] == '#') {
    char* end = nullptr;
    std::string hex(t.substr(1));
    unsigned long v = std::strtoul(hex.c_str(), &end, 16);
    if (end == hex.c_str() + hex.size()) return uint32_t(v);
  }
  struct Named {
    const char* name;
    uint32_t rgb;
  };
  static const Named kNamed[] = {{"black", 0x000000},     {"white", 0xFFFFFF}, {"gray", 0x808080},
                                 {"lightgray", 0xD3D3D3}, {"red", 0xFF0000},   {"blue", 0x0000FF},
                                 {"green", 0x008000}};
  for (const Named& n : kNamed)
    if (sameWord(t, n.name)) return n.rgb;
  return std::nullopt;
}

struct PageSize {
  const char* name;
  double width, height;
};
// Page sizes are in points, 72 to the inch: letter is 8.5 by 11 inches, or 612 by 792.
const PageSize kPageSizes[] = {{"letter", 612, 792},
                               {"legal", 612, 1008},
                               {"a4", 595.28, 841.89},
                               {"a5", 419.53, 595.28},
                               {"executive", 522, 756}};

// m_section points at the last element of m_def.sections. It is set again after every push_back
// and cleared by any non-element line, so element lines reach only the section just above them.
class Parser {
 public:
  Parser(std::string_view text, const std::string& fileName) : m_text(text) { m_def.fileName = fileName; }

  ReportDefinition parse() {
    for (const LogicalLine& line : splitLines(m_text)) {
      LineReader r(line, m_def.fileName);
      if (r.atEnd()) continue;
      // After atEnd the position is the first non-blank character, so a '#' there makes the whole
      // line a comment, indented or not.
      if (line.text[r.pos()] == '#') continue;
      parseLine(r);
    }
    check();
    return std::move(m_def);
  }

 private:
  void parseLine(LineReader& r) {
    Token key = r.word();
    const std::string& k = key.text;
    // Indented means the keyword does not start at column 1 of the logical line.
    bool indented = key.pos > 0;
    if (sameWord(k, "section")) return parseSection(r);
    if (m_section && indented && isElementKind(k)) return parseElement(r, key);
    if (isElementKind(k))
      r.fail(key.pos, "'" + k + "' belongs inside a section: indent it under a section line");
    // Any other line ends the current section, so a later element line is rejected even if it is
    // indented.
    m_section = nullptr;
    if (sameWord(k, "title")) {
      Token t = r.requireWord("the title in quotes");
      auto v = unquote(t.text);
      if (!v) r.fail(t.pos, "the title must be in quotes");
      m_def.title = *v;
    } else if (sameWord(k, "page")) {
      parsePage(r);
    } else if (sameWord(k, "margins")) {
      parseMargins(r);
    } else if (sameWord(k, "font")) {
      parseFontLine(r, m_def.font);
    } else if (sameWord(k, "table")) {
      parseTable(r);
    } else if (sameWord(k, "group") || sameWord(k, "sort")) {
      SortSpec sortKey;
      r.skipBlanks();
      // The optional ascending or descending word is read and taken back if it is neither.
      // Example: in "group {Agent.STATE}" the word read is the field itself, so the reader seeks
      // back to it.
      size_t save = r.pos();
      Token order = r.word();
      if (sameWord(order.text, "descending"))
        sortKey.descending = true;
      else if (!sameWord(order.text, "ascending"))
        r.seek(save);
      sortKey.expression = r.rest(sortKey.spot, "a field or formula to order by");
      (sameWord(k, "group") ? m_def.groups : m_def.sorts).push_back(std::move(sortKey));
    } else if (sameWord(k, "formula")) {
      NamedFormula f;
      Token name = r.requireWord("the formula's name");
      f.name = name.text;
      if (!isName(f.name)) r.fail(name.pos, "'" + f.name + "' is not a formula name (letters, digits and _)");
      // Names are compared ignoring case, so Total and TOTAL clash.
      if (m_def.formula(f.name)) r.fail(name.pos, "the formula " + f.name + " is defined twice");
      Token eq = r.requireWord("'='");
      // The '=' must stand alone as a word; "Name=1" is read as one word, which then fails the
      // name check.
      if (eq.text != "=") r.fail(eq.pos, "expected '=' after the formula's name");
      f.text = r.rest(f.spot, "the formula's text");
      m_def.formulas.push_back(std::move(f));
    } else if (sameWord(k, "running")) {
      parseRunning(r);
    } else if (sameWord(k, "selection")) {
      if (!m_def.selection.empty()) r.fail(key.pos, "the selection is given twice");
      m_def.selection = r.rest(m_def.selectionSpot, "the selection formula");
    } else {
      r.fail(key.pos, "unknown line '" + k + "'");
    }
  }

  static bool isName(std::string_view s) {
    // Letters and digits as isalnum sees them, plus underscore; an empty name is rejected.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
  }

  static bool isElementKind(std::string_view k) {
    for (const char* e : {"text", "field", "line", "box", "picture", "barcode"})
      if (sameWord(k, e)) return true;
    return false;
  }

  double length(LineReader& r, const Token& t, const char* what) {
    auto v = parseLength(t.text);
    if (!v)
      r.fail(t.pos,
             std::string("'") + t.text + "' is not a length for " + what + " (write 0.5in, 12mm, 9pt)");
    return *v;
  }

  // Either a named size or two lengths, followed by any number of orientation words, the last of
  // which wins. Example: "page 4in 2in portrait" gives 288 by 144 points.
  void parsePage(LineReader& r) {
    Token first = r.requireWord("a page size such as letter, legal or a4");
    bool named = false;
    for (const PageSize& p : kPageSizes) {
      if (sameWord(first.text, p.name)) {
        m_def.pageWidth = p.width;
        m_def.pageHeight = p.height;
        named = true;
      }
    }
    if (!named) {
      m_def.pageWidth = length(r, first, "the page width");
      Token h = r.requireWord("the page height");
      m_def.pageHeight = length(r, h, "the page height");
    }
    while (!r.atEnd()) {
      Token t = r.word();
      if (sameWord(t.text, "landscape"))
        m_def.landscape = true;
      else if (sameWord(t.text, "portrait"))
        m_def.landscape = false;
      else
        r.fail(t.pos, "expected portrait or landscape, not '" + t.text + "'");
    }
  }

  void parseMargins(LineReader& r) {
    std::vector<double> v;
    while (!r.atEnd()) {
      Token t = r.word();
      v.push_back(length(r, t, "a margin"));
    }
    // Example: "margins 0.5in 0.25in" gives top and bottom 36 points and right and left 18. Three
    // lengths or none are rejected, with the error pointing at the start of the line.
    if (v.size() == 1) v = {v[0], v[0], v[0], v[0]};
    if (v.size() == 2) v = {v[0], v[1], v[0], v[1]};
    if (v.size() != 4) r.fail(0, "margins takes 1, 2 or 4 lengths (top right bottom left)");
    m_def.marginTop = v[0];
    m_def.marginRight = v[1];
    m_def.marginBottom = v[2];
    m_def.marginLeft = v[3];
  }

  void parseFontLine(LineReader& r, FontSpec& font) {
    Token family = r.requireWord("the font family in quotes");
    auto f = unquote(family.text);
    if (!f) r.fail(family.pos, "the font family must be in quotes");
    font.family = *f;
    Token size = r.requireWord("the font size in points");
    // The size goes through parseLength, so "9" and "9pt" both mean 9 points; zero or less is
    // rejected.
    auto s = parseLength(size.text);
    if (!s || *s <= 0) r.fail(size.pos, "'" + size.text + "' is not a font size");
    font.size = *s;
  }

  void parseTable(LineReader& r) {
    TableUse t;
    Token alias = r.requireWord("the table's name in formulas");
    if (!isName(alias.text)) r.fail(alias.pos, "'" + alias.text + "' is not a table name");
    // Aliases must be unique, ignoring case; the file word is stored as written, quotes and all.
    for (const TableUse& other : m_def.tables)
      if (sameWord(other.alias, alias.text))
        r.fail(alias.pos, "the table " + alias.text + " is listed twice");
    t.alias = alias.text;
    Token file = r.requireWord("the table file");
    t.file = file.text;
    while (!r.atEnd()) {
      Token w = r.word();
      // inner and left may both appear, and the last one wins.
      if (sameWord(w.text, "inner")) {
        t.innerJoin = true;
      } else if (sameWord(w.text, "left")) {
        t.innerJoin = false;
      } else if (sameWord(w.text, "link")) {
        Token from = r.requireWord("the linked field {Table.FIELD}");
        Token eq = r.requireWord("'='");
        Token to = r.requireWord("this table's field");
        if (eq.text != "=") r.fail(eq.pos, "expected '=' between the linked fields");
        auto split = [&](const Token& tok, std::string& table, std::string& field) {
          std::string s = tok.text;
          // Braces are stripped only when both are present around something, so "{X.F}" and "X.F"
          // read alike.
          if (s.size() > 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
          size_t dot = s.find('.');
          if (dot == std::string::npos) {
            table.clear();
            field = s;
          } else {
            table = s.substr(0, dot);
            field = s.substr(dot + 1);
          }
          if (!isName(field)) r.fail(tok.pos, "'" + tok.text + "' is not a field");
        };
        std::string toTable;
        split(from, t.linkTable, t.linkField);
        split(to, toTable, t.linkTo);
        if (t.linkTable.empty()) r.fail(from.pos, "write the linked field as {Table.FIELD}");
        // The right side may name only this table, or no table at all.
        if (!toTable.empty() && !sameWord(toTable, t.alias))
          r.fail(to.pos, "the right side of a link is a field of " + t.alias);
        bool earlier = std::any_of(m_def.tables.begin(), m_def.tables.end(),
                                   [&](const TableUse& u) { return sameWord(u.alias, t.linkTable); });
        if (!earlier)
          r.fail(from.pos, "a table links to a table listed before it; " + t.linkTable + " is not");
      } else {
        r.fail(w.pos, "expected link, inner or left, not '" + w.text + "'");
      }
    }
    // Tables form a chain: every table after the first must link to one listed before it.
    if (!m_def.tables.empty() && t.linkTable.empty())
      r.fail(alias.pos, "every table after the first needs a link to an earlier one");
    m_def.tables.push_back(std::move(t));
  }

  void parseRunning(LineReader& r) {
    RunningTotalSpec rt;
    Token name = r.requireWord("the running total's name");
    if (!isName(name.text)) r.fail(name.pos, "'" + name.text + "' is not a running total name");
    rt.name = name.text;
    Token eq = r.requireWord("'='");
    if (eq.text != "=") r.fail(eq.pos, "expected '=' after the running total's name");
    r.skipBlanks();
    size_t kindPos = r.pos();
    // Reads "sum(...)" and the like up to a top-level reset or when. The kind is the text before
    // the first '(' and the expression is everything up to the final ')'.
    std::string kindAndExpr = r.upToWord({"reset", "when"}, rt.spot);
    size_t paren = kindAndExpr.find('(');
    if (paren == std::string::npos || kindAndExpr.back() != ')')
      r.fail(kindPos,
             "write a running total as sum(...), count(...), average(...), maximum(...) or minimum(...)");
    std::string kind = kindAndExpr.substr(0, paren);
    while (!kind.empty() && kind.back() == ' ') kind.pop_back();
    if (sameWord(kind, "sum"))
      rt.kind = AggregateKind::kSum;
    else if (sameWord(kind, "count"))
      rt.kind = AggregateKind::kCount;
    else if (sameWord(kind, "average"))
      rt.kind = AggregateKind::kAverage;
    else if (sameWord(kind, "maximum"))
      rt.kind = AggregateKind::kMaximum;
    else if (sameWord(kind, "minimum"))
      rt.kind = AggregateKind::kMinimum;
    else
      r.fail(kindPos, "'" + kind + "' is not sum, count, average, maximum or minimum");
    rt.expression = kindAndExpr.substr(paren + 1, kindAndExpr.size() - paren - 2);
    // The column moves past the '(' so formula errors point into the inner expression. Example:
    // for "sum({X.A})" the paren is at 3, so the column moves 4 and the expression is "{X.A}".
    rt.spot.column += int(paren + 1);
    while (!r.atEnd()) {
      Token w = r.word();
      if (sameWord(w.text, "reset")) {
        Token level = r.requireWord("a group number or never");
        // never means level 0; otherwise the number must be a whole integer of at least 1, and
        // check() later limits it to the number of group lines.
        if (sameWord(level.text, "never")) {
          rt.resetLevel = 0;
        } else {
          char* end = nullptr;
          long v = std::strtol(level.text.c_str(), &end, 10);
          if (end != level.text.c_str() + level.text.size() || v < 1)
            r.fail(level.pos, "reset takes a group number (1 = outermost) or never");
          rt.resetLevel = int(v);
        }
      } else if (sameWord(w.text, "when")) {
        // when takes the rest of the line, so any reset must come before it.
        rt.condition = r.rest(rt.conditionSpot, "a condition");
      } else {
        r.fail(w.pos, "expected reset or when, not '" + w.text + "'");
      }
    }
    m_def.runningTotals.push_back(std::move(rt));
  }

  void parseSection(LineReader& r) {
    Section s;
    Token name = r.requireWord("the section's name (RH, PH, GH1, D, GF1, PF, RF)");
    s.name = name.text;
    // A name is RH, PH, D, PF, RF, GHn or GFn, optionally followed by one letter for a
    // sub-section. base drops that letter, and area is the name without it, in its original case.
    std::string n = asciiUpper(name.text);
    std::string base = n;
    if (base.size() > 1 && std::isalpha(static_cast<unsigned char>(base.back())) &&
        !(base == "RH" || base == "PH" || base == "PF" || base == "RF")) {
      std::string trimmed = base.substr(0, base.size() - 1);
      if (trimmed == "D" || trimmed == "RH" || trimmed == "PH" || trimmed == "PF" || trimmed == "RF" ||
          ((trimmed.rfind("GH", 0) == 0 || trimmed.rfind("GF", 0) == 0) && trimmed.size() > 2 &&
           std::isdigit(static_cast<unsigned char>(trimmed.back()))))
        base = trimmed;
    }
    // Example: "GH1a" gives base GH1, area "GH1", a group header at level 1; "Da" gives area "D";
    // "GHa" is rejected.
    s.area = name.text.substr(0, base.size());
    if (base == "RH")
      s.kind = SectionKind::kReportHeader;
    else if (base == "PH")
      s.kind = SectionKind::kPageHeader;
    else if (base == "D")
      s.kind = SectionKind::kDetails;
    else if (base == "PF")
      s.kind = SectionKind::kPageFooter;
    else if (base == "RF")
      s.kind = SectionKind::kReportFooter;
    else if ((base.rfind("GH", 0) == 0 || base.rfind("GF", 0) == 0) && base.size() > 2 &&
             std::all_of(base.begin() + 2, base.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      s.kind = base[1] == 'H' ? SectionKind::kGroupHeader : SectionKind::kGroupFooter;
      s.groupLevel = std::atoi(base.c_str() + 2);
      // "GH0" parses as level 0 and is rejected here.
      if (s.groupLevel < 1) r.fail(name.pos, "group sections are numbered from 1");
    } else {
      r.fail(name.pos,
             "'" + name.text +
                 "' is not a section name (RH, PH, GH1, D, GF1, PF, RF, and sub-sections such as Da, Db)");
    }
    for (const Section& other : m_def.sections)
      if (sameWord(other.name, s.name)) r.fail(name.pos, "the section " + s.name + " is defined twice");
    bool haveHeight = false;
    while (!r.atEnd() && !r.atPayload()) {
      Token w = r.word();
      auto [key, value] = splitAttribute(w.text);
      if (sameWord(key, "height") && !value.empty()) {
        // The value's position is the word's start plus the key and its '=' sign.
        Token v{value, w.pos + key.size() + 1};
        s.height = length(r, v, "the section height");
        haveHeight = true;
      } else if (sameWord(w.text, "newpage-before")) {
        s.newPageBefore = true;
      } else if (sameWord(w.text, "newpage-after")) {
        s.newPageAfter = true;
      } else if (sameWord(w.text, "suppress")) {
        s.suppressed = true;
      } else if (sameWord(w.text, "repeat")) {
        // Works because the kind is already known from the section name.
        if (s.kind != SectionKind::kGroupHeader) r.fail(w.pos, "only group headers repeat on a new page");
        s.repeatOnNewPage = true;
      } else {
        r.fail(w.pos, "unknown section setting '" + w.text + "'");
      }
    }
    if (r.atPayload()) s.suppressFormula = r.rest(s.suppressSpot, "the suppression formula");
    // height is the one required setting; a ':' payload becomes the suppression formula.
    if (!haveHeight) r.fail(name.pos, "the section " + s.name + " needs height=...");
    m_def.sections.push_back(std::move(s));
    m_section = &m_def.sections.back();
  }

  static std::pair<std::string, std::string> splitAttribute(const std::string& word) {
    size_t eq = word.find('=');
    // A word that starts with a quote is never split, so an '=' inside quoted text is not read as
    // a setting.
    if (eq == std::string::npos || word[0] == '"' || word[0] == '\'') return {word, ""};
    return {word.substr(0, eq), word.substr(eq + 1)};
  }

  void parseElement(LineReader& r, const Token& kindToken) {
    Element e;
    // Each element starts from the report's font; it takes the last font line read before the
    // element.
    e.font = m_def.font;
    const std::string& k = kindToken.text;
    if (sameWord(k, "text"))
      e.kind = ElementKind::kText;
    else if (sameWord(k, "field"))
      e.kind = ElementKind::kField;
    else if (sameWord(k, "line"))
      e.kind = ElementKind::kLine;
    else if (sameWord(k, "box"))
      e.kind = ElementKind::kBox;
    else if (sameWord(k, "picture"))
      e.kind = ElementKind::kPicture;
    else
      e.kind = ElementKind::kBarcode;
    double g[4];
    for (double& v : g) {
      Token t = r.requireWord(e.kind == ElementKind::kLine ? "x1 y1 x2 y2" : "x y width height");
      v = length(r, t, "the element's place");
    }
    e.x = g[0];
    e.y = g[1];
    if (e.kind == ElementKind::kLine) {
      e.width = g[2] - g[0];
      e.height = g[3] - g[1];
    } else {
      e.width = g[2];
      e.height = g[3];
      if (e.width <= 0 || e.height <= 0)
        r.fail(kindToken.pos, "the element needs a width and a height above 0");
    }
    while (!r.atEnd() && !r.atPayload()) {
      Token w = r.word();
      auto [key, value] = splitAttribute(w.text);
      Token v{value, w.pos + key.size() + 1};
      // Flags are matched against the whole word, and settings against the key when the value is
      // not empty. "text" is a flag only on a bar code; on any other kind it is an unknown
      // setting.
      if (sameWord(w.text, "bold"))
        e.font.bold = true;
      else if (sameWord(w.text, "italic"))
        e.font.italic = true;
      else if (sameWord(w.text, "underline"))
        e.font.underline = true;
      else if (sameWord(w.text, "left"))
        e.align = Align::kLeft;
      else if (sameWord(w.text, "center"))
        e.align = Align::kCenter;
      else if (sameWord(w.text, "right"))
        e.align = Align::kRight;
      else if (sameWord(w.text, "grow"))
        e.grow = true;
      else if (sameWord(w.text, "text") && e.kind == ElementKind::kBarcode)
        e.showText = true;
      else if (sameWord(key, "font") && !value.empty()) {
        auto f = unquote(value);
        if (!f) r.fail(v.pos, "the font family must be in quotes");
        e.font.family = *f;
      } else if (sameWord(key, "size") && !value.empty()) {
        auto s = parseLength(value);
        if (!s || *s <= 0) r.fail(v.pos, "'" + value + "' is not a font size");
        e.font.size = *s;
      } else if (sameWord(key, "format") && !value.empty()) {
        auto f = unquote(value);
        if (!f) r.fail(v.pos, "the format must be in quotes");
        e.format = *f;
      } else if (sameWord(key, "width") && !value.empty()) {
        e.penWidth = length(r, v, "the line width");
      } else if (sameWord(key, "color") && !value.empty()) {
        auto c = parseColor(value);
        if (!c) r.fail(v.pos, "'" + value + "' is not a colour (#rrggbb or a name such as gray)");
        e.color = *c;
      } else if (sameWord(key, "fill") && !value.empty()) {
        auto c = parseColor(value);
        if (!c) r.fail(v.pos, "'" + value + "' is not a colour (#rrggbb or a name such as gray)");
        e.fill = *c;
      } else {
        r.fail(w.pos, "unknown setting '" + w.text + "' for " + k);
      }
    }
    // Lines and boxes take no payload; every other kind must end with ':' and its text or formula.
    bool needsPayload = e.kind != ElementKind::kLine && e.kind != ElementKind::kBox;
    if (!needsPayload) {
      if (r.atPayload()) r.fail(r.pos(), k + " takes no ': ...' part");
    } else {
      if (!r.atPayload())
        r.fail(r.pos(), k + " needs ': ' and its " + (e.kind == ElementKind::kText ? "text" : "formula"));
      e.expression = r.rest(e.spot, e.kind == ElementKind::kText ? "the text in quotes" : "a formula");
      if (e.kind == ElementKind::kText) {
        auto v = unquote(e.expression);
        // The payload is already read, so the error is built from e.spot rather than through fail.
        if (!v)
          throw ReportError(m_def.fileName + " line " + std::to_string(e.spot.line) + ", column " +
                            std::to_string(e.spot.column) +
                            ": a text element takes its text in quotes; use field for a formula");
        // Quoted text is turned back into a formula literal, so every element's expression is
        // formula text. Example: "To:" becomes formulaLiteral("To:").
        e.expression = formulaLiteral(*v);
      }
    }
    m_section->elements.push_back(std::move(e));
  }

  void check() {
    // Runs after all lines are read, since group lines may come after the sections and running
    // totals that refer to them.
    if (m_def.tables.empty())
      throw ReportError(m_def.fileName + ": the report names no table (add a 'table' line)");
    int groups = int(m_def.groups.size());
    for (const Section& s : m_def.sections) {
      if (s.groupLevel > groups)
        throw ReportError(m_def.fileName + ": the section " + s.name + " belongs to group " +
                          std::to_string(s.groupLevel) + " but the report has " + std::to_string(groups) +
                          " group line(s)");
    }
    for (const RunningTotalSpec& rt : m_def.runningTotals)
      if (rt.resetLevel > groups)
        throw ReportError(m_def.fileName + ": the running total " + rt.name + " resets at group " +
                          std::to_string(rt.resetLevel) + " but the report has " + std::to_string(groups) +
                          " group line(s)");
  }

  std::string_view m_text;
  ReportDefinition m_def;
  Section* m_section = nullptr;
};

}  // namespace

// Matches the full name or the area, so "D" returns D, Da and Db, in file order.
std::vector<Section*> ReportDefinition::sectionsNamed(std::string_view name) {
  std::vector<Section*> out;
  for (Section& s : sections)
    if (sameWord(s.name, name) || sameWord(s.area, name)) out.push_back(&s);
  return out;
}

// Returns the first match ignoring case, or nullptr.
NamedFormula* ReportDefinition::formula(std::string_view name) {
  for (NamedFormula& f : formulas)
    if (sameWord(f.name, name)) return &f;
  return nullptr;
}

ReportDefinition parseReportDefinition(std::string_view text, const std::string& fileName) {
  return Parser(text, fileName).parse();
}

ReportDefinition loadReportDefinition(const std::string& path) {
  // Read in binary mode, so carriage returns reach splitLines, which strips them. Messages name
  // only the file, and the folder is stored in def.folder.
  std::ifstream in(path, std::ios::binary);
  std::string name = std::filesystem::path(path).filename().string();
  if (!in) throw ReportError("the report file " + path + " cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  ReportDefinition def = parseReportDefinition(buffer.str(), name);
  def.folder = std::filesystem::path(path).parent_path().string();
  return def;
}

std::string placeOfFormulaError(const std::string& fileName, const SourceSpot& spot, std::string_view text,
                                const FormulaError& error) {
  size_t pos = std::min(error.position(), text.size());
  if (spot.line == 0) {
    return fileName + ", " + spot.origin + ", position " + std::to_string(pos + 1) + ": " + error.what();
  }
  // Each '\n' before the error position is a join from a continued line, so counting them gives
  // the line offset within the formula.
  size_t lineIndex = size_t(std::count(text.begin(), text.begin() + long(pos), '\n'));
  size_t lineStart = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  lineStart = (lineStart == std::string_view::npos || lineIndex == 0) ? 0 : lineStart + 1;
  int column = lineIndex == 0 || lineIndex > spot.continuationColumns.size()
                   ? spot.column + int(pos)
                   : spot.continuationColumns[lineIndex - 1] + int(pos - lineStart);
  return fileName + " line " + std::to_string(spot.line + int(lineIndex)) + ", column " +
         std::to_string(column) + ": " + error.what();
}

std::optional<double> parseLength(std::string_view text) {
  struct Unit {
    const char* suffix;
    double points;
  };
  // Factors to points: 72 per inch, 72/25.4 per mm, 72/2.54 per cm, 1 per point, and 1/20 per tw.
  static const Unit kUnits[] = {
      {"in", 72.0}, {"mm", 72.0 / 25.4}, {"cm", 72.0 / 2.54}, {"pt", 1.0}, {"tw", 1.0 / 20.0}};
  double scale = 1.0;
  std::string_view number = text;
  for (const Unit& u : kUnits) {
    size_t n = std::char_traits<char>::length(u.suffix);
    // The suffix is matched ignoring case and needs a number before it. Example: "in" alone keeps
    // its whole text as the number, which then fails.
    if (text.size() > n && sameWord(text.substr(text.size() - n), u.suffix)) {
      scale = u.points;
      number = text.substr(0, text.size() - n);
      break;
    }
  }
  if (number.empty()) return std::nullopt;
  std::string s(number);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod must use up the whole number text, so "0.5in" gives 36 and "12mm" gives about 34.02. A
  // number with no suffix is taken as points.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v * scale;
}

}  // namespace vantrel::documents
