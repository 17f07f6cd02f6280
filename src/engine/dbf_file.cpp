/*
 * Reads and writes the dBASE III table file: a fixed header, one descriptor per field ended by a
 * terminator byte, fixed-length records each led by a deletion flag, and an end-of-file marker.
 * parseHeader and encodeHeader turn header bytes into a DbfHeader and back. create writes an empty
 * table, and open takes a one-byte open lock (shared or exclusive), checks the header and returns
 * a DbfFile that keeps the layout and header length for record access by number. Record, header
 * and open locks are single-byte locks at offsets from dbf. retire empties a file and drops its
 * open lock, and open answers an empty file by trying again.
 */
#include "engine/dbf_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/dbf_format.h"
#include "engine/error.h"
#include "engine/text.h"

namespace vantrel::engine {
namespace {

// Little-endian: the bytes 0x41 and 0x01 read as 0x141, which is 321.
uint32_t get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t get32(const unsigned char* p) {
  // The top byte is widened to uint32_t before the shift, so a byte of 0x80 or more does not shift
  // into the sign of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(char* p, uint32_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putDate(char* p, Date d) {
  // The year is kept as one byte counting from 1900, so years outside 1900 to 2155 are clamped.
  // The empty date writes three zero bytes.
  p[0] = static_cast<char>(std::clamp(d.year() - 1900, 0, 255));
  p[1] = static_cast<char>(d.month());
  p[2] = static_cast<char>(d.day());
}

[[noreturn]] void corrupt(const std::string& name, const std::string& why) {
  throw Error(ErrorCode::kCorrupt, "table " + name + " is damaged: " + why);
}

// A file found empty after locking was just replaced by a pack: open again.
constexpr int kOpenAttempts = 3;

}  // namespace

DbfFile::DbfFile(std::unique_ptr<File> file, Access access, const DbfHeader& header)
    : m_file(std::move(file)),
      m_path(m_file->path()),
      m_access(access),
      m_headerLength(header.headerLength),
      m_layout(header.fields) {}

DbfHeader DbfFile::parseHeader(std::string_view bytes, const std::string& name) {
  if (bytes.size() < dbf::kHeaderSize) corrupt(name, "the file is too short for a table header");
  auto u = reinterpret_cast<const unsigned char*>(bytes.data());
  DbfHeader h;
  h.version = u[dbf::kVersionOffset];
  // Only the two dBASE III version bytes, with and without memo, are accepted; anything else is
  // reported in hex.
  if (h.version != dbf::kVersionDbase3 && h.version != dbf::kVersionDbase3WithMemo) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", h.version);
    corrupt(name, std::string("version byte ") + hex + " is not a dBASE III table");
  }
  h.recordCount = get32(u + dbf::kCountOffset);
  h.headerLength = get16(u + dbf::kHeaderLengthOffset);
  h.recordLength = get16(u + dbf::kRecordLengthOffset);
  h.codePage = u[dbf::kCodePageOffset];
  // A header shorter than the fixed part plus one descriptor cannot describe any field.
  if (h.headerLength < dbf::kHeaderSize + dbf::kDescriptorSize)
    corrupt(name, "header length " + std::to_string(h.headerLength) + " leaves no room for a field");
  if (bytes.size() < h.headerLength)
    corrupt(name, "the file ends inside the header (" + std::to_string(bytes.size()) + " of " +
                      std::to_string(h.headerLength) + " bytes)");
  uint32_t pos = dbf::kHeaderSize;
  // Starts at 1 for the deletion flag byte that leads each record.
  uint32_t width = 1;
  // Descriptors are read until the terminator byte or the declared header length, whichever comes
  // first.
  while (pos < h.headerLength && u[pos] != dbf::kHeaderTerminator) {
    if (pos + dbf::kDescriptorSize > h.headerLength)
      corrupt(name, "the field descriptors run past the header");
    const unsigned char* d = u + pos;
    FieldDefinition f;
    size_t nameLength = 0;
    while (nameLength < dbf::kNameSize && d[dbf::kNameOffset + nameLength] != 0) ++nameLength;
    f.name.assign(reinterpret_cast<const char*>(d + dbf::kNameOffset), nameLength);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    char type = static_cast<char>(d[dbf::kTypeOffset]);
    uint32_t low = d[dbf::kLengthOffset], high = d[dbf::kDecimalsOffset];
    switch (type) {
      case 'C':
        f.type = FieldType::kCharacter;
        // Character widths use both bytes, so 44 and 1 read as 300; the second byte is not decimal
        // places here.
        f.width = static_cast<int>(low + 256 * high);
        break;
      case 'N':
        f.type = FieldType::kNumeric;
        f.width = static_cast<int>(low);
        // Only numeric fields take the second byte as decimal places.
        f.decimals = static_cast<int>(high);
        break;
      case 'D':
        f.type = FieldType::kDate;
        f.width = static_cast<int>(low);
        break;
      case 'L':
        f.type = FieldType::kLogical;
        f.width = static_cast<int>(low);
        break;
      default: {
        std::string shown = std::isprint(static_cast<unsigned char>(type))
                                ? std::string("'") + type + "'"
                                : "code " + std::to_string(static_cast<unsigned char>(type));
        corrupt(name, "field " + f.name + " has type " + shown + ", which this engine does not read");
      }
    }
    width += static_cast<uint32_t>(f.width);
    h.fields.push_back(std::move(f));
    pos += dbf::kDescriptorSize;
  }
  try {
    // Errors from validateFields are rethrown as kCorrupt naming this table.
    validateFields(h.fields);
  } catch (const Error& e) {
    corrupt(name, e.what());
  }
  // Example: fields of widths 10 and 8 need 19-byte records once the flag byte is counted.
  if (width != h.recordLength)
    corrupt(name, "the fields add up to " + std::to_string(width) +
                      " bytes but the header says records have " + std::to_string(h.recordLength));
  return h;
}

std::string DbfFile::encodeHeader(const std::vector<FieldDefinition>& fields, uint32_t recordCount,
                                  Date updated) {
  validateFields(fields);
  // The extra byte is the terminator after the last descriptor.
  uint32_t headerLength = dbf::kHeaderSize + dbf::kDescriptorSize * static_cast<uint32_t>(fields.size()) + 1;
  uint32_t recordLength = 1;
  for (const auto& f : fields) recordLength += static_cast<uint32_t>(f.width);
  // The header length is stored in 16 bits, which is why the limit is 0xFFFF.
  if (headerLength > 0xFFFF || recordLength > dbf::kMaxRecordLength)
    throw Error(ErrorCode::kInvalidDefinition, "a record of " + std::to_string(recordLength) + " bytes in " +
                                                   std::to_string(fields.size()) + " fields is too large");
  std::string h(headerLength, '\0');
  h[dbf::kVersionOffset] = static_cast<char>(dbf::kVersionDbase3);
  putDate(&h[dbf::kDateOffset], updated);
  put32(&h[dbf::kCountOffset], recordCount);
  put16(&h[dbf::kHeaderLengthOffset], headerLength);
  put16(&h[dbf::kRecordLengthOffset], recordLength);
  h[dbf::kCodePageOffset] = static_cast<char>(dbf::kCodePageWindows1252);
  uint32_t pos = dbf::kHeaderSize, offset = 1;
  for (const auto& f : fields) {
    char* d = &h[pos];
    for (size_t i = 0; i < f.name.size(); ++i)
      d[dbf::kNameOffset + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(f.name[i])));
    d[dbf::kTypeOffset] = static_cast<char>(f.type);
    // Offsets start at 1, after the deletion flag: with widths 10 and 8 the fields sit at 1 and
    // 11.
    put32(d + dbf::kFieldOffsetOffset, offset);
    if (f.type == FieldType::kCharacter) {
      // Mirrors parseHeader: a width of 300 is stored as 44 and 1.
      d[dbf::kLengthOffset] = static_cast<char>(f.width % 256);
      d[dbf::kDecimalsOffset] = static_cast<char>(f.width / 256);
    } else {
      d[dbf::kLengthOffset] = static_cast<char>(f.width);
      d[dbf::kDecimalsOffset] = static_cast<char>(f.decimals);
    }
    offset += static_cast<uint32_t>(f.width);
    pos += dbf::kDescriptorSize;
  }
  // pos is now just past the last descriptor, which is the final byte of h.
  h[pos] = static_cast<char>(dbf::kHeaderTerminator);
  return h;
}

void DbfFile::create(FileSystem& fs, const std::string& path, const std::vector<FieldDefinition>& fields,
                     OpenMode mode) {
  // A fresh table has a count of 0 and today's date, and the end-of-file marker follows the header
  // directly.
  std::string bytes = encodeHeader(fields, 0, Date::today());
  bytes += static_cast<char>(dbf::kEndOfFile);
  auto file = fs.open(path, mode);
  file->writeAt(0, bytes.data(), bytes.size());
  // The file is synced before returning, so createTable renames a complete file.
  file->sync();
}

std::unique_ptr<DbfFile> DbfFile::open(FileSystem& fs, const std::string& path, Access access) {
  // Up to kOpenAttempts tries; only the empty-file case loops.
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<File> file = fs.open(path, OpenMode::kReadWrite);
    LockType type = access == Access::kExclusive ? LockType::kExclusive : LockType::kShared;
    // The lock is non-blocking, so a conflicting open fails at once with kTableInUse. Shared opens
    // can coexist, while an exclusive one shuts out all others.
    if (!file->lock(dbf::kOpenLockOffset, 1, type, false))
      throw Error(ErrorCode::kTableInUse, access == Access::kExclusive
                                              ? "table " + path + " is open elsewhere"
                                              : "table " + path + " is open exclusively elsewhere");
    // retire truncates a file before releasing its open lock, so a zero size seen under the lock
    // means the table was replaced, and the path is opened again. On the last attempt an empty
    // file falls through, and parseHeader reports it as too short.
    if (file->size() == 0 && attempt < kOpenAttempts)
      continue;  // replaced by a pack just now: open the new file
    std::string head(dbf::kHeaderSize, '\0');
    head.resize(file->readAt(0, head.data(), head.size()));
    if (head.size() == dbf::kHeaderSize) {
      uint32_t headerLength =
          get16(reinterpret_cast<const unsigned char*>(head.data()) + dbf::kHeaderLengthOffset);
      // The first read takes the fixed header to learn the full length, and the second reads that
      // many bytes. max stops a too-small declared length from shrinking the buffer, and a short
      // read is left to parseHeader to report.
      head.resize(std::max(headerLength, dbf::kHeaderSize));
      head.resize(file->readAt(0, head.data(), head.size()));
    }
    DbfHeader header = parseHeader(head, path);
    // The size after the count: an append writes its record before it counts it.
    uint64_t size = file->size();
    uint64_t needed = header.headerLength + static_cast<uint64_t>(header.recordCount) * header.recordLength;
    // Only a file shorter than the count needs counts as damage. Extra bytes are allowed because a
    // record may be written before it is counted.
    if (size < needed) {
      // Example: with a header length of 97, a record length of 19 and a 154-byte file, whole is
      // (154-97)/19 = 3.
      uint64_t whole = (size - std::min<uint64_t>(size, header.headerLength)) / header.recordLength;
      corrupt(path, "the header counts " + std::to_string(header.recordCount) +
                        " records but the file holds " + std::to_string(whole));
    }
    return std::unique_ptr<DbfFile>(new DbfFile(std::move(file), access, header));
  }
}

uint32_t DbfFile::repairHeader(FileSystem& fs, const std::string& path,
                               const std::vector<FieldDefinition>& expected,
                               std::vector<std::string>& renamed) {
  std::unique_ptr<File> file = fs.open(path, OpenMode::kReadWrite);
  // This is the same lock as an exclusive open, so repair cannot run while any process has the
  // table open.
  if (!file->lock(dbf::kOpenLockOffset, 1, LockType::kExclusive, false))
    throw Error(ErrorCode::kTableInUse, "table " + path + " is open elsewhere");
  std::string head(dbf::kHeaderSize, '\0');
  head.resize(file->readAt(0, head.data(), head.size()));
  if (head.size() == dbf::kHeaderSize) {
    uint32_t headerLength =
        get16(reinterpret_cast<const unsigned char*>(head.data()) + dbf::kHeaderLengthOffset);
    head.resize(std::max(headerLength, dbf::kHeaderSize));
    head.resize(file->readAt(0, head.data(), head.size()));
  }
  DbfHeader header = parseHeader(head, path);
  const uint64_t size = file->size();
  // The division drops trailing partial bytes, such as the end-of-file marker; the same 154-byte
  // file counts 3 records.
  const uint64_t whole = (size - std::min<uint64_t>(size, header.headerLength)) / header.recordLength;
  // Capped so it fits the 32-bit count field.
  const uint32_t count = whole > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(whole);
  bool changed = false;
  if (count != header.recordCount) {
    char b[4];
    put32(b, count);
    file->writeAt(dbf::kCountOffset, b, 4);
    changed = true;
  }
  // True when name belongs to some expected field, at whatever position.
  auto expectedElsewhere = [&](const std::string& name) {
    for (const FieldDefinition& f : expected)
      if (sameName(f.name, name)) return true;
    return false;
  };
  for (size_t i = 0; i < header.fields.size() && i < expected.size(); ++i) {
    const FieldDefinition& have = header.fields[i];
    const FieldDefinition& want = expected[i];
    // A field is renamed only when its type, width and (for numeric fields) decimals match the
    // expected field at the same position and the names differ. Its current name must not be
    // expected elsewhere, and the expected name must fit the name bytes.
    if (sameName(have.name, want.name) || have.type != want.type || have.width != want.width ||
        (have.type == FieldType::kNumeric && have.decimals != want.decimals) ||
        expectedElsewhere(have.name) || want.name.size() > dbf::kNameSize)
      continue;
    // Zero-filled, so a shorter name is followed by NULs across the whole name area.
    char name[dbf::kNameSize] = {};
    const std::string upper = asciiUpper(want.name);
    std::memcpy(name, upper.data(), upper.size());
    file->writeAt(dbf::kHeaderSize + i * dbf::kDescriptorSize + dbf::kNameOffset, name, sizeof name);
    renamed.push_back(have.name + " -> " + upper);
    changed = true;
  }
  if (changed) file->sync();
  // Returns the count the header held before repair; repairTable reads the new count through a
  // cursor afterwards.
  return header.recordCount;
}

uint32_t DbfFile::readRecordCount() {
  unsigned char b[4];
  // Read from disk on every call, since other processes can append and change the count.
  if (m_file->readAt(dbf::kCountOffset, b, 4) != 4) corrupt(path(), "the header is gone");
  return get32(b);
}

uint32_t DbfFile::wholeRecordsInFile() {
  const uint64_t size = m_file->size();
  // A file no longer than its header holds no records.
  if (size <= m_headerLength) return 0;
  const uint64_t records = (size - m_headerLength) / m_layout.recordLength();
  return records > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(records);
}

void DbfFile::readRecord(uint32_t n, char* out) {
  size_t length = m_layout.recordLength();
  // A short read means the file ends partway through this record.
  if (m_file->readAt(recordOffset(n), out, length) != length)
    corrupt(path(), "record " + std::to_string(n) + " is cut short by the end of the file");
}

uint32_t DbfFile::readRecords(uint32_t first, uint32_t count, char* out) {
  size_t length = m_layout.recordLength();
  // The read may return fewer bytes; only whole records are counted, so a trailing partial record
  // is dropped.
  size_t got = m_file->readAt(recordOffset(first), out, length * count);
  return static_cast<uint32_t>(got / length);
}

void DbfFile::writeRecord(uint32_t n, const char* data) {
  m_file->writeAt(recordOffset(n), data, m_layout.recordLength());
}

// Writes only the first byte of the record, which is its deletion flag.
void DbfFile::writeDeletionFlag(uint32_t n, char flag) { m_file->writeAt(recordOffset(n), &flag, 1); }

void DbfFile::writeRecordAtEnd(uint32_t n, const char* data) {
  size_t length = m_layout.recordLength();
  std::string bytes(data, length);
  // An append writes the end-of-file marker again after the new record; the count is written
  // separately.
  bytes += static_cast<char>(dbf::kEndOfFile);
  m_file->writeAt(recordOffset(n), bytes.data(), bytes.size());
}

void DbfFile::writeRecordCount(uint32_t count) {
  char b[7];
  // Seven bytes: the three-byte update date, then the count at b+3, sent in one write starting at
  // the date offset.
  putDate(b, Date::today());
  put32(b + 3, count);
  m_file->writeAt(dbf::kDateOffset, b, sizeof b);
}

bool DbfFile::tryLockRecord(uint32_t n) {
  // Non-blocking: returns false when another holder has the record.
  return m_file->lock(dbf::recordLockOffset(n), 1, LockType::kExclusive, false);
}

void DbfFile::unlockRecord(uint32_t n) { m_file->unlock(dbf::recordLockOffset(n), 1); }

// This one blocks, unlike the record and open locks.
void DbfFile::lockHeader() { m_file->lock(dbf::kHeaderLockOffset, 1, LockType::kExclusive, true); }

void DbfFile::unlockHeader() { m_file->unlock(dbf::kHeaderLockOffset, 1); }

void DbfFile::retire() {
  // Truncating before unlocking means an opener that gets the open lock afterwards finds an empty
  // file and opens the path again.
  m_file->truncate(0);
  m_file->unlock(dbf::kOpenLockOffset, 1);
}

}  // namespace vantrel::engine
