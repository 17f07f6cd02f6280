// Every on-disk constant of a table file (.DBF) and of the lock scheme that
// processes sharing a data folder follow. docs/dbf_format.md describes the
// format and the locks in prose; change both together.
// Thread safety: constants only.
#pragma once

#include <cstdint>

namespace vantrel::engine::dbf {

// --- file header (32 bytes) ---
inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kVersionOffset = 0;  // 1 byte
inline constexpr uint32_t kDateOffset = 1;     // 3 bytes: year - 1900, month, day of the last update
inline constexpr uint32_t kCountOffset = 4;    // uint32 little-endian: records in the file, deleted included
inline constexpr uint32_t kHeaderLengthOffset = 8;   // uint16: header + descriptors + terminator
inline constexpr uint32_t kRecordLengthOffset = 10;  // uint16: deletion flag + every field
inline constexpr uint32_t kCodePageOffset = 29;      // 1 byte: language driver / code page mark

inline constexpr uint8_t kVersionDbase3 = 0x03;          // what we write
inline constexpr uint8_t kVersionDbase3WithMemo = 0x83;  // read too: same layout, memo file unused
inline constexpr uint8_t kCodePageWindows1252 = 0x03;

// --- field descriptors (32 bytes each, after the header) ---
inline constexpr uint32_t kDescriptorSize = 32;
inline constexpr uint32_t kNameOffset = 0;  // 11 bytes, NUL padded
inline constexpr uint32_t kNameSize = 11;
inline constexpr uint32_t kTypeOffset = 11;         // 'C', 'N', 'D', 'L'
inline constexpr uint32_t kFieldOffsetOffset = 12;  // uint32: the field's place in the record (written only)
inline constexpr uint32_t kLengthOffset = 16;       // width; C fields: width mod 256
inline constexpr uint32_t kDecimalsOffset = 17;     // N: decimals; C: width div 256 (Clipper convention)
inline constexpr uint8_t kHeaderTerminator = 0x0D;

// --- records ---
inline constexpr char kRecordLive = ' ';
inline constexpr char kRecordDeleted = '*';
inline constexpr uint8_t kEndOfFile = 0x1A;          // one byte after the last record
inline constexpr uint32_t kMaxRecordLength = 65535;  // the header holds it in 16 bits

// --- locks: one-byte ranges of the .DBF file, open-file-description locks ---
// Record and header locks sit where FoxPro-style engines put them for CDX
// tables, so another xBase program on the same folder respects them: the
// header (append) lock at kLockBase, record n at kLockBase - n.
inline constexpr uint64_t kLockBase = 0x7FFFFFFE;
inline constexpr uint64_t kHeaderLockOffset = kLockBase;
inline constexpr uint64_t recordLockOffset(uint32_t recordNumber) { return kLockBase - recordNumber; }
// "Table is open": every user holds a shared lock on this byte, an exclusive
// user holds it exclusively. It lies above the 2 GiB mark that the
// xBase offsets stay below, so it never meets a record or header lock.
inline constexpr uint64_t kOpenLockOffset = 0x80000000;

}  // namespace vantrel::engine::dbf
