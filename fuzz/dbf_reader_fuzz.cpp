// libFuzzer target for the table reader: the input becomes a .DBF file in
// memory, which is opened, read record by record and field by field in
// both directions, counted, edited and appended to. Whatever the bytes, the
// result must be an engine::Error, never a crash, a hang or a sanitizer report.
//
// Input: byte 0 picks the mode, the rest is the payload.
//   bit 0 clear: the payload is the file itself.
//   bit 0 set:   the payload starts with a field list (a count byte, then a
//                type byte and a width byte per field) from which a valid
//                header is made; the rest is the record area, and bit 1
//                makes the header count one record more than the area holds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/dbf_file.h"
#include "engine/error.h"
#include "engine/memory_file_system.h"

using namespace vantrel::engine;

namespace {

// A file for the fields the payload lists; empty when they make no table.
std::string fileFromFieldList(const uint8_t* data, size_t size, bool countTooHigh) {
  if (size == 0) return {};
  size_t count = 1 + data[0] % 8;
  if (size < 1 + 2 * count) return {};
  std::vector<FieldDefinition> fields;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t type = data[1 + 2 * i], width = data[2 + 2 * i];
    FieldDefinition f;
    f.name = "F" + std::to_string(i);
    switch (type % 4) {
      case 0:
        f.type = FieldType::kCharacter;
        f.width = 1 + width + (type & 0x80 ? 256 : 0);
        break;
      case 1:
        f.type = FieldType::kNumeric;
        f.width = 1 + width % 20;
        f.decimals = f.width > 2 ? (type >> 2) % (f.width - 1) : 0;
        break;
      case 2:
        f.type = FieldType::kDate;
        f.width = 8;
        break;
      case 3:
        f.type = FieldType::kLogical;
        f.width = 1;
        break;
    }
    fields.push_back(f);
  }
  std::string records(reinterpret_cast<const char*>(data + 1 + 2 * count), size - 1 - 2 * count);
  std::string header;
  try {
    uint32_t recordLength = 1;
    for (const FieldDefinition& f : fields) recordLength += static_cast<uint32_t>(f.width);
    uint32_t n = static_cast<uint32_t>(records.size() / recordLength) + (countTooHigh ? 1 : 0);
    header = DbfFile::encodeHeader(fields, n, Date::fromYmd(2026, 12, 13));
  } catch (const Error&) {
    return {};
  }
  return header + records;
}

void readEverything(Cursor& c) {
  const int fields = c.fieldCount();
  for (c.first(); !c.eof(); c.next()) {
    for (int i = 0; i < fields; ++i) {
      try {
        c.asString(i);
        c.value(i);
        if (c.field(i).type == FieldType::kNumeric) c.asFloat(i);
        if (c.field(i).type == FieldType::kDate) c.asDate(i);
      } catch (const Error&) {
      }
    }
  }
  for (c.last(); !c.bof(); c.prior()) c.recordNumber();
  c.recordCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string file = data[0] & 1 ? fileFromFieldList(data + 1, size - 1, data[0] & 2)
                                 : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryFileSystem fs;
  fs.createDirectories("/d");
  fs.setContents("/d/T.DBF", file);
  try {
    Database db("/d", fs);
    auto c = db.open("T");
    readEverything(*c);
    c->first();
    if (c->hasRecord() && c->tryEdit()) {
      c->setValue(0, Value("1"));
      c->post();
    }
    c->append();
    c->post();
    c->first();
    c->deleteRecord();
    readEverything(*c);
  } catch (const Error&) {
  }
  return 0;
}
