// SPDX-License-Identifier: MIT
// The reader's compound file part: the header, the FAT and its DIFAT, the directory and the
// Workbook stream's sector chain.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/xls_reader.h"
#include "fuzz/xls_reader_records.h"

namespace vorlane::fuzz {
namespace {

using xls::U16;
using xls::U32;

// Values a FAT entry holds in place of a next sector number; kNoEntry marks a missing sibling or
// child in a directory entry.
constexpr std::size_t kSectorSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

// Holds the file's sectors and its FAT. fat_ is filled by WorkbookStreamOfFile, and must cover
// every sector before Chain is called, because Chain indexes it with each sector number.
class CompoundFile {
 public:
  explicit CompoundFile(const Bytes& file) : file_(file) {
    FUZZ_CHECK(file.size() >= 3 * kSectorSize && file.size() % kSectorSize == 0);
    // The first 512 bytes are the header, not a sector, so a 4608-byte file has 8 sectors.
    sectorCount_ = file.size() / kSectorSize - 1;
  }

  std::size_t SectorCount() const { return sectorCount_; }
  std::size_t At(std::uint32_t sector) const {
    FUZZ_CHECK(sector < sectorCount_);
    // Sector 0 starts right after the header: At(0) is 512 and At(3) is 2048.
    return kSectorSize * (std::size_t{sector} + 1);
  }
  // Entries are 4 bytes each, 128 to a sector; callers keep `index` below 128.
  std::uint32_t Entry(std::uint32_t sector, std::size_t index) const {
    return U32(file_, At(sector) + 4 * index);
  }

  // The sectors of a chain, each visited once, ending at the end-of-chain mark.
  std::vector<std::uint32_t> Chain(std::uint32_t start) const {
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(sectorCount_, false);
    for (std::uint32_t s = start; s != kEndOfChain; s = fat_[s]) {
      // A marker such as kFreeSector fails the bound, and `seen` stops a loop in the FAT from
      // running forever.
      FUZZ_CHECK(s < sectorCount_ && !seen[s]);
      seen[s] = true;
      chain.push_back(s);
    }
    return chain;
  }

  std::vector<std::uint32_t> fat_;

 private:
  // A reference, so the Bytes passed in must outlive this object.
  const Bytes& file_;
  std::size_t sectorCount_;
};

void CheckHeader(const Bytes& file) {
  constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  FUZZ_CHECK(std::equal(std::begin(kSignature), std::end(kSignature), file.begin()));
  // Per the compound file standard: minor version 0x3E, major version 3, and byte order mark
  // 0xFFFE.
  FUZZ_CHECK(U16(file, 24) == 0x003E && U16(file, 26) == 3 && U16(file, 28) == 0xFFFE);
  // Sector shift 9 (2^9 = 512, matching kSectorSize) and mini sector shift 6.
  FUZZ_CHECK(U16(file, 30) == 9 && U16(file, 32) == 6);
  FUZZ_CHECK(U32(file, 40) == 0);  // directory sector count: 0 in version 3
  // The mini stream cutoff. Because the Workbook stream is required to be at least this size, it
  // lives in regular sectors and no mini FAT is needed.
  FUZZ_CHECK(U32(file, 56) == 4096);
  FUZZ_CHECK(U32(file, 60) == kEndOfChain && U32(file, 64) == 0);  // no mini FAT
}

// The FAT sectors named by the header and the DIFAT chain; the DIFAT sectors into `difat`.
std::vector<std::uint32_t> FatSectors(const Bytes& file, const CompoundFile& compound,
                                      std::vector<std::uint32_t>& difat) {
  const std::uint32_t fatCount = U32(file, 44);
  std::vector<std::uint32_t> fatSectors;
  // The header lists the first 109 FAT sectors at offset 76; the slots past fatCount must be free.
  for (std::size_t i = 0; i < 109; ++i) {
    const std::uint32_t sector = U32(file, 76 + 4 * i);
    if (i < fatCount) {
      fatSectors.push_back(sector);
    } else {
      FUZZ_CHECK(sector == kFreeSector);
    }
  }
  std::uint32_t next = U32(file, 68);
  // Each DIFAT sector holds 127 FAT sector numbers and, in its last entry, the next DIFAT sector.
  // With fatCount 120, 109 come from the header and 11 from the first DIFAT sector, and its other
  // 116 entries must be free.
  for (std::uint32_t d = 0; d < U32(file, 72); ++d) {
    difat.push_back(next);
    for (std::size_t i = 0; i < 127; ++i) {
      const std::uint32_t sector = compound.Entry(next, i);
      if (fatSectors.size() < fatCount) {
        fatSectors.push_back(sector);
      } else {
        FUZZ_CHECK(sector == kFreeSector);
      }
    }
    next = compound.Entry(next, 127);
  }
  // With no DIFAT sectors, the header's first-DIFAT field must itself be end-of-chain.
  FUZZ_CHECK(next == kEndOfChain);
  FUZZ_CHECK(fatSectors.size() == fatCount);
  return fatSectors;
}

std::u16string EntryName(const Bytes& file, std::size_t entry) {
  // The name length in bytes includes the closing null, so "Workbook" gives 18. The loop stops
  // before that null.
  const std::uint16_t bytes = U16(file, entry + 64);
  FUZZ_CHECK(bytes >= 2 && bytes <= 64 && bytes % 2 == 0);
  std::u16string name;
  for (std::size_t i = 0; i + 2 < bytes; i += 2) name.push_back(U16(file, entry + i));
  FUZZ_CHECK(U16(file, entry + bytes - 2) == 0);
  return name;
}

}  // namespace

Bytes WorkbookStreamOfFile(const Bytes& file) {
  CompoundFile compound(file);
  CheckHeader(file);
  std::vector<std::uint32_t> difat;
  const std::vector<std::uint32_t> fatSectors = FatSectors(file, compound, difat);
  for (const std::uint32_t sector : fatSectors) {
    for (std::size_t i = 0; i < 128; ++i) compound.fat_.push_back(compound.Entry(sector, i));
  }
  // Every sector then has an entry for Chain to follow.
  FUZZ_CHECK(compound.fat_.size() >= compound.SectorCount());
  for (const std::uint32_t sector : fatSectors) FUZZ_CHECK(compound.fat_[sector] == kFatSector);
  for (const std::uint32_t sector : difat) FUZZ_CHECK(compound.fat_[sector] == kDifatSector);
  // The unused tail of the last FAT sector must be free.
  for (std::size_t s = compound.SectorCount(); s < compound.fat_.size(); ++s) {
    FUZZ_CHECK(compound.fat_[s] == kFreeSector);
  }

  const std::vector<std::uint32_t> directory = compound.Chain(U32(file, 48));
  FUZZ_CHECK(!directory.empty());
  const std::size_t root = compound.At(directory[0]);
  // Type 5 is the root storage and type 2 a stream; the root is the first directory entry and has
  // no siblings.
  FUZZ_CHECK(EntryName(file, root) == u"Root Entry" && file[root + 66] == 5);
  FUZZ_CHECK(U32(file, root + 68) == kNoEntry && U32(file, root + 72) == kNoEntry);
  const std::uint32_t child = U32(file, root + 76);
  FUZZ_CHECK(child >= 1 && child < 4 * directory.size());
  // Directory entries are 128 bytes, four to a sector, so child 5 is at offset 128 of
  // directory[1].
  const std::size_t entry = compound.At(directory[child / 4]) + 128 * (child % 4);
  FUZZ_CHECK(EntryName(file, entry) == u"Workbook" && file[entry + 66] == 2);
  FUZZ_CHECK(U32(file, entry + 68) == kNoEntry && U32(file, entry + 72) == kNoEntry &&
             U32(file, entry + 76) == kNoEntry);
  const std::uint32_t size = U32(file, entry + 120);
  // Bytes 120 and 124 are the low and high halves of the stream size.
  FUZZ_CHECK(U32(file, entry + 124) == 0 && size >= 4096);

  const std::vector<std::uint32_t> chain = compound.Chain(U32(file, entry + 116));
  // A size of 4100 needs 9 sectors.
  FUZZ_CHECK(chain.size() == (size + kSectorSize - 1) / kSectorSize);
  // Every sector has one use: the stream, the directory, the FAT or the DIFAT.
  FUZZ_CHECK(chain.size() + directory.size() + fatSectors.size() + difat.size() ==
             compound.SectorCount());
  Bytes stream;
  stream.reserve(size);
  for (const std::uint32_t sector : chain) {
    // Only the last sector is cut short: with 4100 bytes, the ninth sector gives 4.
    const std::size_t take = std::min<std::size_t>(kSectorSize, size - stream.size());
    stream.insert(stream.end(), file.begin() + compound.At(sector),
                  file.begin() + compound.At(sector) + take);
  }
  return stream;
}

}  // namespace vorlane::fuzz
