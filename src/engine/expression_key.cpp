// KeyExpression: index keys built from records, search prefixes built from
// values, and the key range a filter allows (see expression.h).
#include <algorithm>
#include <cstring>

#include "engine/codepage.h"
#include "engine/date.h"
#include "engine/error.h"
#include "engine/expression.h"
#include "engine/expression_compiler.h"

namespace vantrel::engine {
namespace {

// compile rejects keys that are empty or longer than this.
constexpr size_t kMaxKeyLength = 240;

// The empty date, 0, writes 8 blanks. Any other date writes yyyymmdd, whose byte order is date
// order.
void writeDtos(int64_t jd, char* out) {
  if (!jd) {
    std::memset(out, ' ', 8);
    return;
  }
  std::string s = Date::fromJulianDay(jd).toDtos();
  std::memcpy(out, s.data(), 8);
}

// Flipping every bit reverses the memcmp order, so an ascending key becomes a descending one.
void invert(std::string& s) {
  for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
}

// Turns a search value for a character part into Windows-1252 bytes. A null gives no bytes, which
// encodePrefix pads to blanks unless it is the unpadded last part.
std::string bytesOf(const Value& v, bool dtosPart) {
  switch (v.type()) {
    case Value::Type::kNull:
      return {};
    case Value::Type::kText:
      // A DTOS part also takes the date as the user types it.
      if (dtosPart && v.text().find('/') != std::string::npos) {
        // Text with a slash that fromMdy does not accept falls through and is used as typed.
        if (std::optional<Date> d = Date::fromMdy(v.text())) return d->toDtos();
      }
      return utf8ToCp1252(v.text());
    case Value::Type::kDate:
      return v.date().toDtos();
    default:
      throw Error(ErrorCode::kTypeMismatch, "a text key part needs a text or a date");
  }
}

}  // namespace

// nodes, parts and upper run in parallel, with one entry per key part in key order. length is the
// sum of the part widths.
struct KeyExpression::Impl {
  NodePtr root;
  std::vector<const ExpressionNode*> nodes;  // one per part, owned by root
  std::vector<Part> parts;
  std::vector<bool> upper;  // the part's text is upper case in the key
  size_t length = 0;
  // The scratch slots root needs. The condition keeps its own count in conditionSlots, because a
  // separate compiler numbers its slots.
  size_t slots = 0;
  bool descending = false;
  bool caseInsensitive = false;
  std::shared_ptr<const LogicalNode> condition;
  size_t conditionSlots = 0;

  // Writes exactly parts[i].width bytes at out: the width compile chose for this value type.
  void writePart(size_t i, const char* record, Scratch& s, char* out) const {
    const Part& p = parts[i];
    const ExpressionNode& n = *nodes[i];
    switch (n.type) {
      case ValueType::kText: {
        std::string_view v = static_cast<const TextNode&>(n).eval(record, s);
        size_t len = std::min(v.size(), p.width);
        if (len) std::memcpy(out, v.data(), len);
        // Text longer than the part is cut; shorter text is padded with blanks.
        std::memset(out + len, ' ', p.width - len);
        // Only the copied bytes are upper-cased; the padding is already blanks.
        if (caseInsensitive) {
          const unsigned char* map = upperTable();
          for (size_t k = 0; k < len; ++k)
            out[k] = static_cast<char>(map[static_cast<unsigned char>(out[k])]);
        }
        break;
      }
      case ValueType::kNumber:
        encodeNumberKey(static_cast<const NumberNode&>(n).eval(record, s), out);
        break;
      case ValueType::kDate:
        writeDtos(static_cast<const DateNode&>(n).eval(record, s), out);
        break;
      case ValueType::kLogical:
        *out = static_cast<const LogicalNode&>(n).eval(record, s) ? 'T' : 'F';
        break;
    }
  }

  // Key bytes of one part for a constant; `padded` false leaves text as long as it is.
  std::string encodeConstant(size_t i, const ExpressionNode& c, bool toUpper, bool padded) const {
    const Part& p = parts[i];
    Scratch none;
    std::string out;
    switch (c.type) {
      case ValueType::kText:
        out = std::string(static_cast<const TextNode&>(c).eval(nullptr, none));
        break;
      case ValueType::kNumber:
        out.resize(8);
        encodeNumberKey(static_cast<const NumberNode&>(c).eval(nullptr, none), out.data());
        return out;
      case ValueType::kDate:
        out.resize(8);
        writeDtos(static_cast<const DateNode&>(c).eval(nullptr, none), out.data());
        return out;
      case ValueType::kLogical:
        return static_cast<const LogicalNode&>(c).eval(nullptr, none) ? "T" : "F";
    }
    if (toUpper) cp1252UpperInPlace(out);
    if (out.size() > p.width) out.resize(p.width);
    if (padded) out.resize(p.width, ' ');
    return out;
  }

  // How a filter operand relates to part i: kNone, the same value (all
  // comparisons carry over), or its upper-case form (only equality does,
  // since upper-casing does not keep the order of mixed-case text).
  enum class Match { kNone, kSame, kUpper };

  Match match(size_t i, const ExpressionNode& e) const {
    const ExpressionNode& pn = *nodes[i];
    bool textPart = pn.type == ValueType::kText;
    if (e.canon == pn.canon)
      return textPart && caseInsensitive && pn.kind != NodeKind::kUpper ? Match::kUpper : Match::kSame;
    // An UPPER(x) part, against a filter on x itself.
    if (pn.kind == NodeKind::kUpper && e.canon == pn.children()[0]->canon) return Match::kUpper;
    // A date compared against a DTOS part: yyyymmdd keeps the date order.
    if (pn.kind == NodeKind::kDtos && e.type == ValueType::kDate && e.canon == pn.children()[0]->canon)
      return Match::kSame;
    return Match::kNone;
  }
};

// Parses the tag expression, compiles it against the record layout, and splits a top-level
// concatenation into parts laid out back to back. For example, a 10-byte text followed by a number
// gives offsets 0 and 10 and a length of 18.
KeyExpression KeyExpression::compile(const TagDefinition& tag, const RecordLayout& layout) {
  auto impl = std::make_shared<Impl>();
  std::string text = expandKeyList(tag.expression);
  std::unique_ptr<syntax::SyntaxNode> tree = syntax::parseWholeExpression(text);
  ExpressionCompiler compiler(layout, {});
  impl->root = compiler.compile(*tree);
  impl->slots = compiler.slots();
  impl->descending = tag.descending;
  impl->caseInsensitive = tag.caseInsensitive;
  if (impl->root->kind == NodeKind::kConcat)
    impl->nodes = impl->root->children();
  else
    impl->nodes.push_back(impl->root.get());
  for (const ExpressionNode* n : impl->nodes) {
    Part p;
    p.offset = impl->length;
    switch (n->type) {
      case ValueType::kText:
        p.width = static_cast<const TextNode*>(n)->width;
        p.type = FieldType::kCharacter;
        break;
      case ValueType::kNumber:
        p.width = 8;
        p.type = FieldType::kNumeric;
        break;
      case ValueType::kDate:
        p.width = 8;
        p.type = FieldType::kDate;
        break;
      case ValueType::kLogical:
        p.width = 1;
        p.type = FieldType::kLogical;
        break;
    }
    impl->length += p.width;
    impl->parts.push_back(p);
    // A part holds upper-case text either because the whole tag ignores case or because the part
    // is UPPER(x).
    impl->upper.push_back(tag.caseInsensitive || n->kind == NodeKind::kUpper);
  }
  if (impl->length == 0 || impl->length > kMaxKeyLength)
    throw Error(ErrorCode::kInvalidDefinition, "the key of tag " + tag.name + " is " +
                                                   std::to_string(impl->length) + " bytes long; 1 to " +
                                                   std::to_string(kMaxKeyLength) + " are possible");
  if (!tag.condition.empty()) {
    std::unique_ptr<syntax::SyntaxNode> cond = syntax::parseWholeExpression(tag.condition);
    ExpressionCompiler c(layout, {});
    // The condition gets a separate compiler, so its slot numbers are independent of the key's.
    impl->condition = c.compileCondition(*cond);
    impl->conditionSlots = c.slots();
  }
  KeyExpression k;
  k.m_impl = std::move(impl);
  return k;
}

size_t KeyExpression::length() const { return m_impl->length; }
const std::vector<KeyExpression::Part>& KeyExpression::parts() const { return m_impl->parts; }
bool KeyExpression::descending() const { return m_impl->descending; }

void KeyExpression::build(const char* record, std::string& out) const {
  const Impl& k = *m_impl;
  out.resize(k.length);
  // Supplies scratch for the root's text-building nodes during this one key build.
  ScratchScope scope(k.slots);
  for (size_t i = 0; i < k.parts.size(); ++i)
    k.writePart(i, record, scope.get(), out.data() + k.parts[i].offset);
  // The key is inverted only after every part is written, so each part's own byte order is
  // reversed as well.
  if (k.descending) invert(out);
}

// Values fill the parts from the first one, so fewer values than parts give the prefix of a key.
std::string KeyExpression::encodePrefix(const std::vector<Value>& values, bool padLast) const {
  const Impl& k = *m_impl;
  if (values.size() > k.parts.size())
    throw Error(ErrorCode::kTypeMismatch, std::to_string(values.size()) + " key values for a key of " +
                                              std::to_string(k.parts.size()) + " parts");
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    const Part& p = k.parts[i];
    const Value& v = values[i];
    bool last = i + 1 == values.size();
    switch (p.type) {
      case FieldType::kCharacter: {
        std::string bytes = bytesOf(v, k.nodes[i]->kind == NodeKind::kDtos);
        if (k.upper[i]) cp1252UpperInPlace(bytes);
        if (bytes.size() > p.width) bytes.resize(p.width);
        // A short unpadded last text stays as long as typed, so "AB" in a 10-byte part seeks every
        // key that starts with AB. Earlier parts are always padded, which keeps later parts at
        // their offsets.
        if (!last || padLast) bytes.resize(p.width, ' ');
        out += bytes;
        break;
      }
      case FieldType::kNumeric: {
        if (!v.isNull() && v.type() != Value::Type::kNumber)
          throw Error(ErrorCode::kTypeMismatch, "a numeric key part needs a number");
        char buf[8];
        // A null number encodes as 0.
        encodeNumberKey(v.isNull() ? 0 : v.number(), buf);
        out.append(buf, 8);
        break;
      }
      case FieldType::kDate: {
        if (v.type() == Value::Type::kDate) {
          out += v.date().toDtos();
        } else if (v.isNull()) {
          out += std::string(8, ' ');
        } else if (std::optional<Date> d =
                       v.type() == Value::Type::kText ? Date::fromMdy(v.text()) : std::nullopt) {
          out += d->toDtos();
        } else {
          throw Error(ErrorCode::kTypeMismatch, "a date key part needs a date or a text m/d/yyyy");
        }
        break;
      }
      case FieldType::kLogical:
        if (!v.isNull() && v.type() != Value::Type::kLogical)
          throw Error(ErrorCode::kTypeMismatch, "a logical key part needs a logical");
        // A null logical encodes as 'F'.
        out += !v.isNull() && v.logical() ? 'T' : 'F';
        break;
    }
  }
  // Inverting byte by byte turns the prefix into a prefix of the inverted keys that build writes.
  if (k.descending) invert(out);
  return out;
}

std::optional<KeyRange> KeyExpression::rangeFor(const Expression& filter) const {
  const Impl& k = *m_impl;
  const ExpressionNode* root = filter.root().get();
  if (!root) return std::nullopt;
  // Only the top-level AND is split. An OR root is a single term that is neither a comparison nor
  // a LIKE, so it yields no range.
  std::vector<const ExpressionNode*> terms =
      root->kind == NodeKind::kAnd ? root->children() : std::vector<const ExpressionNode*>{root};
  // Records outside a conditional tag are missing from it: the tag only
  // serves a filter that demands the same condition.
  if (k.condition && std::none_of(terms.begin(), terms.end(),
                                  [&](const ExpressionNode* t) { return t->canon == k.condition->canon; }))
    return std::nullopt;

  struct Bounds {
    bool equal = false, prefix = false;
    std::optional<std::string> low, high;
  };
  // For each part: an equality pins it (low equals high), a LIKE lead gives an unpadded prefix,
  // and other comparisons give a low or a high.
  std::vector<Bounds> bounds(k.parts.size());
  for (const ExpressionNode* t : terms) {
    if (t->kind == NodeKind::kCompare) {
      const auto& c = static_cast<const CompareNode&>(*t);
      // Only column-op-constant comparisons count; <> bounds nothing.
      if (c.left->constant || !c.right->constant || c.op == CompareOp::kNe) continue;
      for (size_t i = 0; i < k.parts.size(); ++i) {
        Impl::Match m = k.match(i, *c.left);
        if (m == Impl::Match::kNone || (m == Impl::Match::kUpper && c.op != CompareOp::kEq)) continue;
        std::string enc = k.encodeConstant(i, *c.right, m == Impl::Match::kUpper, true);
        Bounds& b = bounds[i];
        if (c.op == CompareOp::kEq) {
          // The first equality on a part wins and replaces any earlier low or high. Once a part is
          // equal, later comparisons on it are ignored.
          if (!b.equal) b = Bounds{true, false, enc, enc};
        } else if (!b.equal && (c.op == CompareOp::kGe || c.op == CompareOp::kGt)) {
          // > and >= give the same low bound, and the larger of several is kept. < and <= likewise
          // keep the smaller high.
          if (!b.low || enc > *b.low) b.low = enc;
        } else if (!b.equal) {
          if (!b.high || enc < *b.high) b.high = enc;
        }
      }
    } else if (t->kind == NodeKind::kLike) {
      // 'ABC%' bounds the key part to the keys that start with ABC.
      const auto& l = static_cast<const LikeNode&>(*t);
      if (l.negated || l.patternNode) continue;
      std::string lead;
      // lead holds the literal bytes before the first wildcard: 'AB_C%' gives AB.
      for (size_t i = 0; i < l.pattern.size() && l.pattern[i] < kLikeAny; ++i)
        lead += static_cast<char>(l.pattern[i]);
      if (lead.empty()) continue;
      for (size_t i = 0; i < k.parts.size(); ++i) {
        const ExpressionNode& pn = *k.nodes[i];
        if (pn.type != ValueType::kText) continue;
        bool keyUpper = k.upper[i];
        const ExpressionNode* keyed = pn.kind == NodeKind::kUpper ? pn.children()[0] : &pn;
        // The part must key the LIKE operand, directly or as UPPER(operand). A LIKE over
        // upper-cased text needs a part that stores upper case.
        if (keyed->canon != l.operand->canon || (l.upper && !keyUpper)) continue;
        Bounds& b = bounds[i];
        // A LIKE bounds only a part that no comparison has bounded.
        if (b.equal || b.low || b.high) continue;
        std::string enc = lead.substr(0, k.parts[i].width);
        if (keyUpper) cp1252UpperInPlace(enc);
        // Low and high both equal the unpadded lead, so as a prefix the range covers every key
        // that begins with it.
        b = Bounds{false, true, enc, enc};
      }
    }
  }

  std::string prefix;
  KeyRange range;
  size_t i = 0;
  // Parts pinned by equality, counted from the first one, form the common prefix.
  for (; i < k.parts.size() && bounds[i].equal; ++i) prefix += *bounds[i].low;
  // With no bound on the first part, there is no range.
  if (i == 0 && !bounds[0].low && !bounds[0].high) return std::nullopt;
  range.low = prefix;
  range.high = prefix;
  if (i < k.parts.size()) {
    // The first part that is not pinned adds its bounds. For example, equality on a 2-byte "X "
    // then >= 5 on a number gives low "X " plus key(5), and high "X " alone, which acts as a
    // prefix bound.
    if (bounds[i].low) range.low += *bounds[i].low;
    if (bounds[i].high) range.high += *bounds[i].high;
  }
  if (k.descending) {
    // Inverting the bytes reverses the order: the bounds swap.
    std::swap(range.low, range.high);
    invert(range.low);
    invert(range.high);
  }
  return range;
}

// Records that fail the condition have no key in the tag. With no condition, every record is
// included.
bool KeyExpression::includes(const char* record) const {
  const Impl& k = *m_impl;
  if (!k.condition) return true;
  ScratchScope scope(k.conditionSlots);
  return k.condition->eval(record, scope.get());
}

}  // namespace vantrel::engine
