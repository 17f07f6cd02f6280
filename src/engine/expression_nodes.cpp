/*
 * Implements the shared helpers of expression evaluation. Per-thread scratch buffers are borrowed
 * through ScratchScope, with nested evaluations falling back to their own. Text compares as if
 * blank-padded, and LIKE patterns compile once and then run a backtracking wildcard walk. Raw N
 * and D field bytes are parsed into doubles and Julian day numbers. encodeNumberKey turns a double
 * into 8 bytes whose memcmp order is numeric order, for the key builder.
 */
#include "engine/expression_nodes.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/codepage.h"
#include "engine/date.h"

namespace vantrel::engine {
namespace {

// Reused from one evaluation to the next on this thread, so its strings keep their capacity.
thread_local Scratch t_scratch;
// Set while a ScratchScope holds t_scratch, so that a nested scope uses its own buffers instead.
thread_local bool t_scratchBusy = false;

bool allBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// Divisors for up to 15 decimal places. parseNumberField hands longer fractions to strtod before
// indexing past the end.
constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::array<unsigned char, 256> makeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = cp1252Upper(static_cast<unsigned char>(i));
  return t;
}

}  // namespace

ScratchScope::ScratchScope(size_t slots) {
  if (!t_scratchBusy) {
    t_scratchBusy = true;
    m_borrowed = true;
    m_scratch = &t_scratch;
  } else {
    m_scratch = &m_own;
  }
  // Grows only; slots left over from a larger earlier expression remain.
  if (m_scratch->size() < slots) m_scratch->resize(slots);
}

ScratchScope::~ScratchScope() {
  // Only the scope that borrowed t_scratch releases it.
  if (m_borrowed) t_scratchBusy = false;
}

bool TextNode::isNull(const char* record, Scratch& scratch) const { return allBlank(eval(record, scratch)); }

int compareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  if (n) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c) return c;
  }
  // The longer side decides only by a byte that is not a blank.
  std::string_view tail = a.size() > n ? a.substr(n) : b.substr(n);
  // "AB" against "AB  " gives 0. "AB" against "ABC" gives -1, since C is above a blank. A byte
  // below a blank makes the longer side the smaller one.
  int sign = a.size() > n ? 1 : -1;
  for (unsigned char c : tail)
    if (c != ' ') return c > ' ' ? sign : -sign;
  return 0;
}

std::string_view trimRight(std::string_view s) {
  size_t n = s.size();
  while (n && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::vector<int> compileLikePattern(std::string_view pattern) {
  std::vector<int> items;
  items.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // A backslash at the very end has nothing after it and is kept as a literal backslash.
    if (c == '\\' && i + 1 < pattern.size()) {
      items.push_back(static_cast<unsigned char>(pattern[++i]));
    } else if (c == '%') {
      items.push_back(kLikeAny);
    } else if (c == '_') {
      items.push_back(kLikeOne);
    } else {
      items.push_back(static_cast<unsigned char>(c));
    }
  }
  return items;
}

bool likeMatch(std::string_view text, const std::vector<int>& pattern, const unsigned char* map) {
  // Greedy with one backtrack point: the classic wildcard walk, O(n*m) at worst.
  size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    // A % records where to resume: the pattern item after it and the current text position.
    if (p < pattern.size() && pattern[p] == kLikeAny) {
      starP = ++p;
      starT = t;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(text[t]);
    if (map) c = map[c];
    if (p < pattern.size() && (pattern[p] == kLikeOne || pattern[p] == c)) {
      ++p;
      ++t;
      continue;
    }
    // On a mismatch with no % seen there is no match. Otherwise the % absorbs one more text byte
    // and the pattern restarts after it.
    if (starP == std::string_view::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == kLikeAny) ++p;
  return p == pattern.size();
}

const unsigned char* upperTable() {
  // Built once, on the first call.
  static const std::array<unsigned char, 256> kTable = makeUpperTable();
  return kTable.data();
}

// " -12.50" gives mantissa 1250 with fraction 2, so -12.5. Leading zeros do not count as digits.
// An all-blank field gives 0.
double parseNumberField(std::string_view raw) {
  size_t i = 0, n = raw.size();
  while (i < n && raw[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (raw[i] == '-' || raw[i] == '+')) negative = raw[i++] == '-';
  int64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool dot = false;
  for (; i < n; ++i) {
    char c = raw[i];
    if (c >= '0' && c <= '9') {
      if (mantissa || c != '0') ++digits;
      mantissa = mantissa * 10 + (c - '0');
      if (dot) ++fraction;
      if (digits > 15 || fraction > 15) {
        // Beyond what the exact fast path holds: let strtod round it.
        std::string copy(raw);
        // strtod reads the whole raw text and skips the leading blanks itself.
        return std::strtod(copy.c_str(), nullptr);
      }
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  double v = static_cast<double>(mantissa) / kPow10[fraction];
  return negative ? -v : v;
}

int64_t parseDateField(std::string_view raw) {
  if (raw.size() != 8) return 0;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (raw[i] < '0' || raw[i] > '9') return 0;
    v[i] = raw[i] - '0';
  }
  // The first four digits are the year, the next two the month, the last two the day. A
  // combination tryFromYmd refuses gives 0.
  auto d = Date::tryFromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
  return d ? d->julianDay() : 0;
}

void encodeNumberKey(double v, char* out) {
  // Comparing -0 to 0 is true, and assigning 0 gives -0 the same bits as +0.
  if (v == 0) v = 0;  // -0 and +0 are one key
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Negative doubles have the sign bit set. Flipping all their bits puts them below every positive
  // and reverses their order. Positives only gain the top bit, so they sort above.
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  // Written most significant byte first, so memcmp compares the high bits before the low ones.
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
}

}  // namespace vantrel::engine
