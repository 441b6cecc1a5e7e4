// SPDX-License-Identifier: MIT
#include "export/internal/compound_file.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorlane {

namespace {

// Version 3 files use 512-byte sectors, so a FAT or DIFAT sector holds 128 four-byte sector
// numbers.
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kEntriesPerSector = kSectorSize / 4;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;
constexpr std::uint8_t kColorBlack = 1;

// Where each part of the file goes, in sectors: the stream from sector 0, then one directory
// sector, the FAT sectors and, when there are more than 109 FAT sectors, the DIFAT sectors.
struct Layout {
  std::uint32_t streamSectors = 0;
  std::uint32_t directorySector = 0;
  std::uint32_t firstFatSector = 0;
  std::uint32_t fatSectors = 0;
  std::uint32_t firstDifatSector = 0;
  std::uint32_t difatSectors = 0;
};

std::uint32_t DifatSectorsFor(std::uint32_t fatSectors) {
  if (fatSectors <= kHeaderDifatEntries) return 0;
  // Rounds up the FAT sectors the header cannot list, 127 per DIFAT sector: 200 FAT sectors leave
  // 91, which needs one DIFAT sector, and 237 leave 128, which needs two.
  const std::uint32_t perSector = kEntriesPerSector - 1;  // the last entry links the next one
  return (fatSectors - kHeaderDifatEntries + perSector - 1) / perSector;
}

Layout PlanLayout(std::size_t streamSize) {
  Layout layout;
  // Rounds the stream up to whole sectors: 5,000 bytes take 10 sectors.
  layout.streamSectors = static_cast<std::uint32_t>((streamSize + kSectorSize - 1) / kSectorSize);
  layout.directorySector = layout.streamSectors;
  layout.firstFatSector = layout.directorySector + 1;
  // The FAT maps every sector, its own and the DIFAT's included.
  std::uint32_t fat = 1;
  // Each FAT sector added is one more sector to map, and may bring a DIFAT sector, so the count
  // grows until 128 entries per FAT sector cover the total. With 126 stream sectors, one FAT
  // sector maps all 128 sectors; with 127 there are 129 sectors, and two FAT sectors are needed.
  for (;;) {
    const std::uint32_t difat = DifatSectorsFor(fat);
    const std::uint64_t sectors = std::uint64_t{layout.streamSectors} + 1 + fat + difat;
    if (std::uint64_t{fat} * kEntriesPerSector >= sectors) {
      layout.fatSectors = fat;
      layout.difatSectors = difat;
      break;
    }
    ++fat;
  }
  layout.firstDifatSector = layout.firstFatSector + layout.fatSectors;
  return layout;
}

class LittleEndianBuffer {
 public:
  explicit LittleEndianBuffer(std::size_t size) : bytes_(size, 0) {}
  void U8(std::size_t at, std::uint8_t value) { bytes_[at] = value; }
  void U16(std::size_t at, std::uint16_t value) {
    U8(at, static_cast<std::uint8_t>(value));
    U8(at + 1, static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::size_t at, std::uint32_t value) {
    U16(at, static_cast<std::uint16_t>(value));
    U16(at + 2, static_cast<std::uint16_t>(value >> 16));
  }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

Bytes HeaderSector(const Layout& layout) {
  LittleEndianBuffer header(kSectorSize);
  constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                      0xA1, 0xB1, 0x1A, 0xE1};
  for (std::size_t i = 0; i < kSignature.size(); ++i) header.U8(i, kSignature[i]);
  header.U16(24, 0x003E);  // minor version
  header.U16(26, 0x0003);  // major version 3: 512-byte sectors
  header.U16(28, 0xFFFE);  // little-endian
  header.U16(30, 9);       // sector size 2^9
  header.U16(32, 6);       // mini sector size 2^6
  header.U32(44, layout.fatSectors);
  header.U32(48, layout.directorySector);
  // Stored as the header's mini stream cutoff; every stream written here is at least this long, so
  // none belongs in a mini stream.
  header.U32(56, static_cast<std::uint32_t>(kCompoundMiniStreamCutoff));
  header.U32(60, kEndOfChain);  // no mini FAT
  header.U32(68, layout.difatSectors > 0 ? layout.firstDifatSector : kEndOfChain);
  header.U32(72, layout.difatSectors);
  // The header lists the first 109 FAT sectors; slots past fatSectors stay free, and any further
  // FAT sectors are listed in the DIFAT.
  for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
    const bool used = i < layout.fatSectors;
    header.U32(76 + 4 * i,
               used ? layout.firstFatSector + static_cast<std::uint32_t>(i) : kFreeSector);
  }
  return header.Get();
}

void PutEntryName(LittleEndianBuffer& sector, std::size_t at, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Each character is widened to one UTF-16 unit, so the name must be ASCII; the terminator's
    // unit is already zero from the zeroed buffer.
    sector.U16(at + 2 * i, static_cast<std::uint8_t>(name[i]));
  }
  sector.U16(at + 64, static_cast<std::uint16_t>(2 * (name.size() + 1)));  // with the terminator
}

Bytes DirectorySector(std::string_view streamName, std::size_t streamSize) {
  LittleEndianBuffer sector(kSectorSize);
  // A sector holds four 128-byte entries; the two unused ones keep type zero and get only their
  // links set to none.
  for (std::size_t entry = 0; entry < kSectorSize / kDirectoryEntrySize; ++entry) {
    const std::size_t at = entry * kDirectoryEntrySize;
    sector.U32(at + 68, kNoStream);  // left sibling
    sector.U32(at + 72, kNoStream);  // right sibling
    sector.U32(at + 76, kNoStream);  // child
  }
  PutEntryName(sector, 0, "Root Entry");
  sector.U8(66, kTypeRoot);
  sector.U8(67, kColorBlack);
  sector.U32(76, 1);  // the stream is the root's only child
  // The root's start sector is end-of-chain because the file has no mini stream for it to hold.
  sector.U32(116, kEndOfChain);

  const std::size_t at = kDirectoryEntrySize;
  PutEntryName(sector, at, streamName);
  sector.U8(at + 66, kTypeStream);
  sector.U8(at + 67, kColorBlack);
  sector.U32(at + 116, 0);  // the stream starts in sector 0
  sector.U32(at + 120, static_cast<std::uint32_t>(streamSize));
  return sector.Get();
}

std::vector<std::uint32_t> FatEntries(const Layout& layout) {
  std::vector<std::uint32_t> fat(std::size_t{layout.fatSectors} * kEntriesPerSector, kFreeSector);
  // Chains the stream's sectors 0 to streamSectors-1; StreamFits ensures there are at least 8, so
  // the index below cannot wrap.
  for (std::uint32_t s = 0; s + 1 < layout.streamSectors; ++s) fat[s] = s + 1;
  fat[layout.streamSectors - 1] = kEndOfChain;
  fat[layout.directorySector] = kEndOfChain;
  // FAT and DIFAT sectors carry their special marks instead of links; entries past the last sector
  // stay free.
  for (std::uint32_t i = 0; i < layout.fatSectors; ++i) fat[layout.firstFatSector + i] = kFatSector;
  for (std::uint32_t i = 0; i < layout.difatSectors; ++i) {
    fat[layout.firstDifatSector + i] = kDifatSector;
  }
  return fat;
}

// FAT sector numbers past the 109 in the header, 127 to a sector, each sector linking the next.
std::vector<std::uint32_t> DifatEntries(const Layout& layout) {
  std::vector<std::uint32_t> difat(std::size_t{layout.difatSectors} * kEntriesPerSector,
                                   kFreeSector);
  std::size_t fatIndex = kHeaderDifatEntries;
  for (std::uint32_t d = 0; d < layout.difatSectors; ++d) {
    const std::size_t base = std::size_t{d} * kEntriesPerSector;
    // Each DIFAT sector takes up to 127 FAT sector numbers, starting from the 110th; its last slot
    // is kept for the link.
    for (std::size_t i = 0; i + 1 < kEntriesPerSector && fatIndex < layout.fatSectors; ++i) {
      difat[base + i] = layout.firstFatSector + static_cast<std::uint32_t>(fatIndex++);
    }
    const bool last = d + 1 == layout.difatSectors;
    // The link goes to the next DIFAT sector, which the layout places directly after this one.
    difat[base + kEntriesPerSector - 1] = last ? kEndOfChain : layout.firstDifatSector + d + 1;
  }
  return difat;
}

bool WriteEntries(ByteSink& sink, const std::vector<std::uint32_t>& entries) {
  LittleEndianBuffer bytes(entries.size() * 4);
  for (std::size_t i = 0; i < entries.size(); ++i) bytes.U32(4 * i, entries[i]);
  return sink.Write(bytes.Get());
}

// The size must fit the directory's 32-bit field and leave room for padding to a whole sector. The
// name may have at most 31 characters, so that with its terminator it fits the 64-byte name field.
bool StreamFits(std::string_view streamName, std::size_t streamSize) {
  return streamSize >= kCompoundMiniStreamCutoff &&
         streamSize <= std::numeric_limits<std::uint32_t>::max() - kSectorSize &&
         !streamName.empty() && streamName.size() <= 31;
}

}  // namespace

// When StreamFits fails, && skips writing the header, so nothing reaches the file and ok_ stays
// false.
CompoundFileWriter::CompoundFileWriter(ByteSink& file, std::string_view streamName,
                                       std::size_t streamSize)
    : file_(file),
      streamName_(streamName),
      streamSize_(streamSize),
      ok_(StreamFits(streamName, streamSize) && file.Write(HeaderSector(PlanLayout(streamSize)))) {}

bool CompoundFileWriter::Write(const std::uint8_t* data, std::size_t size) {
  // written_ never exceeds streamSize_, so the subtraction cannot wrap; once ok_ is false, no
  // later call writes anything.
  ok_ = ok_ && size <= streamSize_ - written_ && file_.Write(data, size);
  if (ok_) written_ += size;
  return ok_;
}

bool CompoundFileWriter::Finish() {
  if (!ok_ || written_ != streamSize_) return false;
  const Layout layout = PlanLayout(streamSize_);
  // Pads to whole sectors: a 5,000-byte stream fills 10 sectors, or 5,120 bytes, so 120 zero bytes
  // follow.
  const Bytes padding(std::size_t{layout.streamSectors} * kSectorSize - streamSize_, 0);
  // The write order matches the layout's sector numbers: the directory right after the stream,
  // then the FAT, then any DIFAT.
  ok_ = file_.Write(padding) && file_.Write(DirectorySector(streamName_, streamSize_)) &&
        WriteEntries(file_, FatEntries(layout)) && WriteEntries(file_, DifatEntries(layout));
  return ok_;
}

bool WriteCompoundFile(ByteSink& sink, std::string_view streamName, const Bytes& stream) {
  CompoundFileWriter writer(sink, streamName, stream.size());
  return writer.Write(stream) && writer.Finish();
}

}  // namespace vorlane
