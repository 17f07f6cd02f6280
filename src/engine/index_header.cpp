// The index header page: the tag directory and counts encoded into and
// decoded from page 0, and the checks on tag definitions
// (docs/index_format.md). Pure functions: safe from any thread.
#include <algorithm>
#include <cstring>

#include "engine/error.h"
#include "engine/index_file_impl.h"
#include "engine/index_format.h"
#include "engine/text.h"

namespace vantrel::engine {

using namespace index_format;

namespace {

// Accepts 1 to kMaxTagNameLength characters, each an uppercase ASCII letter, a digit or '_'.
// Lowercase letters fail, so callers uppercase a name before checking it, as normalizeIndexTags
// does.
bool validTagName(const std::string& name) {
  if (name.empty() || name.size() > kMaxTagNameLength) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Bytes the header page needs: the fixed fields up to the directory, one kTagEntrySize entry per
// tag, then every expression and condition packed after the directory. Names add nothing because
// they sit inside their entries. Example: two tags whose texts are 10+0 and 6+4 bytes need
// kHeaderDirectory + 2*kTagEntrySize + 20.
size_t headerBytes(const std::vector<IndexTagInfo>& tags) {
  size_t bytes = kHeaderDirectory + tags.size() * kTagEntrySize;
  for (const IndexTagInfo& t : tags) bytes += t.expression.size() + t.condition.size();
  return bytes;
}

}  // namespace

// Fills h from header page p. Returns an empty string on success, else a description of the first
// problem found; h may then be partly filled. The checks run in this order: header flags, page
// count, free list, directory size, then each tag in turn.
std::string decodeIndexHeader(const uint8_t* p, IndexHeader& h) {
  h.counter = load64(p + kHeaderCounter);
  h.flags = load32(p + kHeaderFlags);
  h.pageCount = load32(p + kHeaderPageCount);
  h.freeHead = load32(p + kHeaderFreeHead);
  h.freeCount = load32(p + kHeaderFreeCount);
  h.tableRecords = load32(p + kHeaderTableRecords);
  const size_t tagCount = load16(p + kHeaderTagCount);
  const size_t used = load32(p + kHeaderUsed);
  // A flag bit outside kKnownFlags rejects the header instead of being ignored.
  if (h.flags & ~kKnownFlags) return "unknown flags";
  if (h.pageCount == 0) return "page count 0";
  // Page 0 is the header, so a head of 0 means no free list. Head and count must be zero together
  // or non-zero together, and both must be below pageCount.
  if (h.freeHead >= h.pageCount || h.freeCount >= h.pageCount || (h.freeHead == 0) != (h.freeCount == 0)) {
    return "free list outside the file";
  }
  // The text area starts right after the last directory entry. Every tag's text must lie between
  // textStart and used.
  const size_t textStart = kHeaderDirectory + tagCount * kTagEntrySize;
  if (textStart > used) return "tag directory larger than the header";
  // Cleared so that a reused IndexHeader ends up holding only this page's tags.
  h.tags.clear();
  for (size_t i = 0; i < tagCount; ++i) {
    const uint8_t* e = p + kHeaderDirectory + i * kTagEntrySize;
    IndexTagState t;
    size_t nameLength = 0;
    while (nameLength < 12 && e[kTagName + nameLength] != 0) ++nameLength;
    t.info.name.assign(reinterpret_cast<const char*>(e + kTagName), nameLength);
    // Every byte after the first zero in the name field must also be zero.
    for (size_t j = nameLength; j < 12; ++j) {
      if (e[kTagName + j] != 0) return "tag " + std::to_string(i + 1) + " has a bad name";
    }
    // validTagName also rejects an empty name, so a name field whose first byte is zero fails
    // here.
    if (!validTagName(t.info.name)) return "tag " + std::to_string(i + 1) + " has a bad name";
    const uint8_t flags = e[kTagFlags];
    if (flags & ~kKnownTagFlags) return "tag " + t.info.name + " has unknown flags";
    t.info.caseInsensitive = flags & kTagCaseInsensitive;
    t.info.descending = flags & kTagDescending;
    t.info.unique = flags & kTagUnique;
    t.info.keyLength = load16(e + kTagKeyLength);
    // Keys must be kMinKeyLength to kMaxKeyLength bytes long, the same bounds normalizeIndexTags
    // applies to new definitions.
    if (t.info.keyLength < kMinKeyLength || t.info.keyLength > kMaxKeyLength) {
      return "tag " + t.info.name + " has key length " + std::to_string(t.info.keyLength);
    }
    t.height = e[kTagHeight];
    t.root = load32(e + kTagRoot);
    t.entries = load32(e + kTagEntryCount);
    // A tag is either empty (root 0, height 0, no entries) or has a root inside the file and a
    // height of 1 to kMaxHeight.
    if (t.root >= h.pageCount || (t.root == 0) != (t.height == 0) || t.height > kMaxHeight ||
        (t.root == 0 && t.entries != 0)) {
      return "tag " + t.info.name + " has a bad root";
    }
    // Reads one text field. A length of 0 means no text whatever the offset; encodeIndexHeader
    // writes offset 0 in that case. Otherwise the bytes must lie wholly in the text area. Both
    // fields are 16-bit, so offset + length cannot overflow.
    auto text = [&](size_t offsetField, size_t lengthField, std::string& out) {
      const size_t offset = load16(e + offsetField);
      const size_t length = load16(e + lengthField);
      if (length == 0) return true;
      if (offset < textStart || offset + length > used) return false;
      out.assign(reinterpret_cast<const char*>(p + offset), length);
      return true;
    };
    if (!text(kTagExpressionOffset, kTagExpressionLength, t.info.expression) ||
        !text(kTagConditionOffset, kTagConditionLength, t.info.condition)) {
      return "tag " + t.info.name + " has its text outside the header";
    }
    // Each name is compared with the names already decoded, so every pair is checked once.
    for (const IndexTagState& other : h.tags) {
      if (other.info.name == t.info.name) return "tag " + t.info.name + " appears twice";
    }
    h.tags.push_back(std::move(t));
  }
  return {};
}

// Returns a copy of tags with uppercased names, leaving the input as it is. Throws
// kInvalidDefinition on the first bad name, bad key length or duplicate name, or when all the tags
// together do not fit in one page.
std::vector<IndexTagInfo> normalizeIndexTags(const std::vector<IndexTagInfo>& tags) {
  std::vector<IndexTagInfo> out = tags;
  for (size_t i = 0; i < out.size(); ++i) {
    IndexTagInfo& t = out[i];
    // Uppercasing before the checks makes "cust" and "CUST" the same name, so together they are
    // reported as a duplicate.
    t.name = asciiUpper(t.name);
    if (!validTagName(t.name)) {
      // The message quotes the name as the caller gave it, before uppercasing.
      throw Error(ErrorCode::kInvalidDefinition,
                  "index tag name \"" + tags[i].name + "\": use 1 to 10 letters, digits or '_'");
    }
    if (t.keyLength < kMinKeyLength || t.keyLength > kMaxKeyLength) {
      throw Error(ErrorCode::kInvalidDefinition, "index tag " + t.name + ": key length " +
                                                     std::to_string(t.keyLength) + " is not within 1 to 240");
    }
    // Compares only with the earlier names, which are already uppercased.
    for (size_t j = 0; j < i; ++j) {
      if (out[j].name == t.name)
        throw Error(ErrorCode::kInvalidDefinition, "index tag " + t.name + " appears twice");
    }
  }
  // Checked after the loop because the size depends on all the tags. It uses the same headerBytes
  // limit that encodeIndexHeader enforces.
  if (headerBytes(out) > kPageSize) {
    throw Error(ErrorCode::kInvalidDefinition,
                "index tags: names, expressions and conditions take more than the " +
                    std::to_string(kPageSize) + " bytes of the index header");
  }
  return out;
}

// Writes h into the kPageSize buffer p and returns the number of header bytes used. If the tags do
// not fit, it throws before touching p.
size_t encodeIndexHeader(const IndexHeader& h, uint8_t* p) {
  std::vector<IndexTagInfo> infos;
  for (const IndexTagState& t : h.tags) infos.push_back(t.info);
  if (headerBytes(infos) > kPageSize) {
    throw Error(ErrorCode::kInvalidDefinition, "index tags do not fit in the index header");
  }
  // Zeroing first leaves the name padding and the page tail all zero, which decodeIndexHeader
  // requires of name fields.
  std::memset(p, 0, kPageSize);
  std::memcpy(p + kHeaderSignature, kSignature, sizeof kSignature);
  store32(p + kHeaderVersion, kVersion);
  store32(p + kHeaderPageSize, kPageSize);
  store64(p + kHeaderCounter, h.counter);
  store32(p + kHeaderFlags, h.flags);
  store32(p + kHeaderPageCount, h.pageCount);
  store32(p + kHeaderFreeHead, h.freeHead);
  store32(p + kHeaderFreeCount, h.freeCount);
  store32(p + kHeaderTableRecords, h.tableRecords);
  store16(p + kHeaderTagCount, static_cast<uint16_t>(h.tags.size()));
  // Running write offset for expression and condition bytes, packed in tag order right after the
  // directory.
  size_t text = kHeaderDirectory + h.tags.size() * kTagEntrySize;
  for (size_t i = 0; i < h.tags.size(); ++i) {
    const IndexTagState& t = h.tags[i];
    uint8_t* e = p + kHeaderDirectory + i * kTagEntrySize;
    // No terminator is copied; the zeroed page supplies the padding after the name.
    std::memcpy(e + kTagName, t.info.name.data(), t.info.name.size());
    e[kTagFlags] =
        static_cast<uint8_t>((t.info.caseInsensitive ? kTagCaseInsensitive : 0) |
                             (t.info.descending ? kTagDescending : 0) | (t.info.unique ? kTagUnique : 0));
    e[kTagHeight] = static_cast<uint8_t>(t.height);
    store16(e + kTagKeyLength, static_cast<uint16_t>(t.info.keyLength));
    store32(e + kTagRoot, t.root);
    store32(e + kTagEntryCount, t.entries);
    auto put = [&](const std::string& s, size_t offsetField, size_t lengthField) {
      // Empty text is written as offset 0 and length 0, which decode treats as absent. Example: a
      // 10-byte expression at text = D gets offset D and length 10. A following empty condition
      // gets 0 and 0, and text becomes D+10.
      store16(e + offsetField, static_cast<uint16_t>(s.empty() ? 0 : text));
      store16(e + lengthField, static_cast<uint16_t>(s.size()));
      std::memcpy(p + text, s.data(), s.size());
      text += s.size();
    };
    put(t.info.expression, kTagExpressionOffset, kTagExpressionLength);
    put(t.info.condition, kTagConditionOffset, kTagConditionLength);
  }
  // used marks the end of the last text byte; decode uses it to bound every text field.
  store32(p + kHeaderUsed, static_cast<uint32_t>(text));
  sealHeader(p, text);
  return text;
}

}  // namespace vantrel::engine
