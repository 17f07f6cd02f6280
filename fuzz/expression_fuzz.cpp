// libFuzzer target for the expression language: compiles arbitrary text
// against a fixed layout (as a filter and as an index key) and evaluates
// it on a fixed record. Malformed text must end in an engine Error (a
// SyntaxError with a position for bad syntax), never in a crash.
//
// clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src fuzz/expression_fuzz.cpp
//   src/engine/expression*.cpp src/engine/{codepage,date,error,value,record_layout,table_definition}.cpp
//   (expression_test.cpp excluded)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/error.h"
#include "engine/expression.h"

using namespace vantrel::engine;

namespace {

const RecordLayout& layout() {
  static const RecordLayout kLayout(parseFieldDefinitions(
      "CUST_NUM C8; NAME C30; ORDER_DATE D; SIGN_DATE D; INACTIVE L; INV_AMT N10,2; PIECES N5,0;"
      "WEIGHT N8,2; DEL_CITY C20; NOTE C200"));
  return kLayout;
}

const std::string& record() {
  static const std::string kRecord = [] {
    std::string r(layout().recordLength(), ' ');
    auto put = [&](const char* name, const std::string& raw, bool right = false) {
      int i = layout().fieldIndex(name);
      size_t w = static_cast<size_t>(layout().field(i).width);
      r.replace(layout().offset(i) + (right ? w - raw.size() : 0), raw.size(), raw);
    };
    put("CUST_NUM", "ACME");
    put("NAME", "Acme Freight \xC4rhus");
    put("ORDER_DATE", "20261213");
    put("INACTIVE", "?");
    put("INV_AMT", "-125.50", true);
    put("PIECES", "3", true);
    put("WEIGHT", "12.5x", true);  // damaged numeric field
    put("DEL_CITY", "Boston");
    return r;
  }();
  return kRecord;
}

void check(const Error& e, const std::string& text) {
  // A syntax error points inside the text (or just past its end).
  if (const auto* s = dynamic_cast<const SyntaxError*>(&e); s && s->position() > text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Params params{"AB%", 12.5, Date::fromYmd(2026, 1, 2), true, Value()};
  params.set("name", "O'HARA");
  try {
    Expression e = Expression::compile(text, layout(), params);
    Value v = e.evaluate(record().data());
    if (e.resultType() == Expression::ResultType::kLogical) e.matches(record().data());
    (void)v;
    TagDefinition tag;
    tag.name = "FUZZ";
    tag.expression = "CUST_NUM;DTOS(ORDER_DATE)";
    KeyExpression::compile(tag, layout()).rangeFor(e);
  } catch (const Error& e) {
    check(e, text);
  }
  try {
    TagDefinition tag;
    tag.name = "FUZZ";
    tag.expression = text;
    tag.descending = size % 2;
    tag.caseInsensitive = size % 3 == 0;
    KeyExpression k = KeyExpression::compile(tag, layout());
    std::string key;
    k.build(record().data(), key);
    if (key.size() != k.length()) std::abort();
    k.encodePrefix({"AB", Date::fromYmd(2026, 1, 2)}, false);
  } catch (const Error& e) {
    check(e, expandKeyList(text));
  }
  return 0;
}
