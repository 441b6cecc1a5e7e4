// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/text_types.h"

// A reader of the .xls files the writer makes, written from the file format's rules and sharing
// nothing with the writer but the table of record numbers. It checks each rule as it reads (a
// broken one is a broken invariant) and hands back what it found, for the caller to compare with
// what was written. Its parts: the compound file, the shared strings, and the grammar.
namespace vorlane::fuzz {

struct XlsCell {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t xf = 0;
  bool hasString = false;    // a LABELSST cell; otherwise BLANK
  std::uint32_t string = 0;  // index into the shared strings
};

struct XlsSheet {
  std::string name;
  std::vector<XlsCell> cells;  // in the order of the stream
};

struct XlsWorkbook {
  std::vector<std::u16string> strings;  // the shared string table
  std::uint32_t stringReferences = 0;   // the SST's count of cells that refer to it
  std::vector<XlsSheet> sheets;
};

// The "Workbook" stream of a compound file, after checking the header, the FAT and its DIFAT,
// the directory and the stream's sector chain.
Bytes WorkbookStreamOfFile(const Bytes& file);

// The contents of a BIFF8 workbook stream, after checking it against the format's grammar: each
// substream's records in the order the workbook and worksheet grammars give (the mandatory ones
// present, nothing out of its place), record sizes, the SST with its CONTINUE splits and EXTSST,
// the cell table's blocks of at most 32 rows with ROW records that match their cells, DBCELL and
// INDEX offsets that point at the records they name, and DIMENSIONS.
XlsWorkbook ReadWorkbookStream(const Bytes& stream);

}  // namespace vorlane::fuzz
