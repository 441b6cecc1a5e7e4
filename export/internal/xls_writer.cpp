// SPDX-License-Identifier: MIT
#include "export/internal/xls_writer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "export/internal/biff_record_types.h"
#include "export/internal/biff_stream.h"
#include "export/internal/cell_table.h"
#include "export/internal/compound_file.h"
#include "export/internal/shared_string_table.h"
#include "export/internal/workbook_globals.h"
#include "export/internal/worksheet_records.h"

namespace vorlane {

namespace {

constexpr std::size_t kEofRecordSize = biff::kRecordHeaderSize;  // EOF has no data

// The bytes that `put` writes into a stream, counted and dropped.
template <typename Put>
std::size_t MeasuredSize(Put put) {
  CountingSink counter;
  BiffStream stream(counter);
  put(stream);
  stream.Finish();
  return counter.Count();
}

// Where everything of one worksheet goes.
struct SheetLayout {
  std::uint32_t start = 0;  // its BOF
  SheetIndex index;
};

// The workbook worked out before its first byte: the shared strings, each sheet's cell table,
// and every stream position that a record names (a sheet's start in BOUNDSHEET, the DBCELLs and
// DEFCOLWIDTH in INDEX), so that the stream can then be written front to back in one go.
class WorkbookPlan {
 public:
  explicit WorkbookPlan(const SheetList& sheets) : sheets_(sheets) {
    for (const auto& sheet : sheets) {
      names_.push_back(sheet->Name());
      tables_.push_back(std::make_unique<CellTable>(*sheet));
    }
    ReferStrings();
    LayOut();
  }

  // The stream's size before its padding.
  std::size_t StreamSize() const { return streamSize_; }

  void Write(BiffStream& stream) const {
    std::vector<std::uint32_t> offsets;
    for (const SheetLayout& layout : layouts_) offsets.push_back(layout.start);
    PutGlobalsBeforeStrings(stream, names_, offsets);
    strings_.Write(stream);
    PutRecord(stream, biff::kEof, {});
    const std::uint32_t* nextString = cellStrings_.data();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      PutSheetStart(stream, layouts_[i].index);
      PutColumnsAndDimensions(stream, tables_[i]->Area());
      tables_[i]->Write(stream, nextString);
      PutSheetEnd(stream, i == 0);
    }
  }

 private:
  // Each valued cell's string, in the order the cell tables write the cells. Both lists get
  // their room at once, so that neither is ever copied into a larger one.
  void ReferStrings() {
    std::size_t valued = 0;
    ForEachValuedCell([&valued](const SheetCell&) { ++valued; });
    cellStrings_.reserve(valued);
    strings_.Reserve(valued);
    ForEachValuedCell(
        [this](const SheetCell& cell) { cellStrings_.push_back(strings_.Refer(cell.value)); });
  }

  template <typename Visit>
  void ForEachValuedCell(Visit visit) const {
    for (const auto& sheet : sheets_) {
      const auto& rows = sheet->Rows();
      for (std::size_t r = 0; r < std::min<std::size_t>(rows.size(), kSheetRows); ++r) {
        const std::size_t columns = std::min<std::size_t>(rows[r].size(), kSheetColumns);
        for (std::size_t c = 0; c < columns; ++c) {
          if (rows[r][c].hasValue) visit(rows[r][c]);
        }
      }
    }
  }

  void LayOut() {
    const std::vector<std::uint32_t> noOffsets(sheets_.size(), 0);
    std::size_t at =
        MeasuredSize([&](BiffStream& s) { PutGlobalsBeforeStrings(s, names_, noOffsets); });
    at += strings_.StreamSize() + kEofRecordSize;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      const CellTable& table = *tables_[i];
      SheetLayout layout;
      layout.start = static_cast<std::uint32_t>(at);
      layout.index.area = table.Area();
      layout.index.dbCells.assign(table.BlockCount(), 0);
      at += MeasuredSize([&](BiffStream& s) { PutSheetStart(s, layout.index); });
      layout.index.defColWidthPosition = static_cast<std::uint32_t>(at);
      at += MeasuredSize([&](BiffStream& s) { PutColumnsAndDimensions(s, table.Area()); });
      layout.index.dbCells = table.DbCellPositions(at);
      at += table.StreamSize();
      at += MeasuredSize([&](BiffStream& s) { PutSheetEnd(s, i == 0); });
      layouts_.push_back(std::move(layout));
    }
    streamSize_ = at;
  }

  const SheetList& sheets_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<CellTable>> tables_;
  SharedStringTable strings_;
  std::vector<std::uint32_t> cellStrings_;
  std::vector<SheetLayout> layouts_;
  std::size_t streamSize_ = 0;
};

bool Writable(const SheetList& sheets) {
  return !sheets.empty() && std::all_of(sheets.begin(), sheets.end(),
                                        [](const auto& sheet) { return sheet != nullptr; });
}

// Writes the planned stream and its padding; false when the sink failed or the stream did not
// come out at the planned size.
bool WriteStream(ByteSink& sink, const WorkbookPlan& plan, std::size_t paddedSize) {
  BiffStream stream(sink);
  plan.Write(stream);
  const bool asPlanned = stream.Position() == plan.StreamSize();
  stream.PutZeros(paddedSize - std::min(paddedSize, stream.Position()));
  return stream.Finish() && asPlanned;
}

std::size_t PaddedSize(const WorkbookPlan& plan) {
  return std::max(plan.StreamSize(), kCompoundMiniStreamCutoff);
}

}  // namespace

Bytes BuildXlsWorkbookStream(const SheetList& sheets) {
  if (!Writable(sheets)) return {};
  const WorkbookPlan plan(sheets);
  MemorySink sink;
  if (!WriteStream(sink, plan, PaddedSize(plan))) return {};
  return sink.Contents();
}

bool WriteXlsWorkbook(ByteSink& sink, const SheetList& sheets) {
  if (!Writable(sheets)) return false;
  const WorkbookPlan plan(sheets);
  CompoundFileWriter file(sink, "Workbook", PaddedSize(plan));
  return WriteStream(file, plan, PaddedSize(plan)) && file.Finish();
}

}  // namespace vorlane
