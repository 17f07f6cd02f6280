// DbfFile: one open table file (.DBF): its header and field descriptors,
// raw records, appends, and the byte-range locks that processes sharing the
// folder use (see dbf_format.h). Nothing is cached but the layout: the
// record count is re-read from the header whenever the caller asks, and
// every record read is one pread of its bytes.
// Thread safety: one thread at a time per DbfFile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date.h"
#include "engine/file_system.h"
#include "engine/record_layout.h"
#include "engine/table_definition.h"

namespace vantrel::engine {

struct DbfHeader {
  uint8_t version = 0;
  uint32_t recordCount = 0;
  uint32_t headerLength = 0;
  uint32_t recordLength = 0;
  uint8_t codePage = 0;
  std::vector<FieldDefinition> fields;
};

class DbfFile {
 public:
  enum class Access { kShared, kExclusive };

  // Opens an existing table and takes its "open" lock: shared, or exclusive
  // for an exclusive user. kTableInUse when the lock is refused, kCorrupt
  // when the header does not check out (see parseHeader), kNotFound when
  // the file is missing.
  static std::unique_ptr<DbfFile> open(FileSystem& fs, const std::string& path, Access access);

  // Mends a damaged header under the exclusive open lock (kTableInUse
  // while anyone has the table open): the record count becomes the whole
  // records the file holds, and a field whose name differs from the
  // expected field at its place, with the same type, width and decimals,
  // takes the expected name back. Returns the count the header held
  // before; `renamed` gets "OLD -> NEW" for each name put back.
  static uint32_t repairHeader(FileSystem& fs, const std::string& path,
                               const std::vector<FieldDefinition>& expected,
                               std::vector<std::string>& renamed);

  // The header bytes of a table with these fields and this record count.
  static std::string encodeHeader(const std::vector<FieldDefinition>& fields, uint32_t recordCount,
                                  Date updated);
  // Checks and decodes a header (at least the first 32 bytes; all of the
  // header-length bytes for the descriptors). `name` goes into messages.
  static DbfHeader parseHeader(std::string_view bytes, const std::string& name);
  // Writes an empty table (header and end mark) to a new file at path.
  static void create(FileSystem& fs, const std::string& path, const std::vector<FieldDefinition>& fields,
                     OpenMode mode = OpenMode::kCreateNew);

  const std::string& path() const { return m_path; }
  // After the file was renamed into place (pack), messages name the new path.
  void setPath(std::string path) { m_path = std::move(path); }
  File& file() { return *m_file; }
  const RecordLayout& layout() const { return m_layout; }
  uint32_t headerLength() const { return m_headerLength; }
  uint32_t recordLength() const { return m_layout.recordLength(); }
  bool exclusive() const { return m_access == Access::kExclusive; }

  // Record count as the header holds it now (one small read).
  uint32_t readRecordCount();
  // Whole records the file holds past its header, counted or not.
  uint32_t wholeRecordsInFile();
  // Reads record n (1-based) into out (recordLength() bytes); kCorrupt when
  // the file ends inside it.
  void readRecord(uint32_t n, char* out);
  // Reads up to `count` records from `first` on in one read; returns how
  // many whole records arrived.
  uint32_t readRecords(uint32_t first, uint32_t count, char* out);

  void writeRecord(uint32_t n, const char* data);
  void writeDeletionFlag(uint32_t n, char flag);
  // Writes record n followed by the end-of-file mark; used by append before
  // the header counts the record, so a crash in between leaves the old count.
  void writeRecordAtEnd(uint32_t n, const char* data);
  // Stores the record count and today's date in the header.
  void writeRecordCount(uint32_t count);

  bool tryLockRecord(uint32_t n);
  void unlockRecord(uint32_t n);
  // The append lock: held while a record slot is chosen and counted.
  void lockHeader();
  void unlockHeader();

  // Drops the "open" lock and marks this file retired: a process that
  // opened the old file just before it was replaced sees an empty file
  // and opens the new one.
  void retire();

 private:
  DbfFile(std::unique_ptr<File> file, Access access, const DbfHeader& header);
  uint64_t recordOffset(uint32_t n) const {
    return m_headerLength + static_cast<uint64_t>(n - 1) * m_layout.recordLength();
  }

  std::unique_ptr<File> m_file;
  std::string m_path;
  Access m_access;
  uint32_t m_headerLength;
  RecordLayout m_layout;
};

}  // namespace vantrel::engine
