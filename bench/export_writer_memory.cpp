// SPDX-License-Identifier: MIT
// The .xls writer's own memory: the peak resident memory of saving a workbook of contact rows
// (cells already in the spreadsheet model, as the export leaves them before its save) above where
// the process stood before the save, at three row counts. Beside it, the bytes of the file saved.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bench/export_contacts.h"
#include "encoding/code_page.h"
#include "export/internal/byte_sink.h"
#include "export/internal/xls_writer.h"
#include "export/spreadsheet_model.h"
#include "testsupport/temporary_folder.h"

namespace vorlane {
namespace {

long StatusKilobytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

// The peak so far becomes the resident size now, so that a later peak belongs to what follows.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The title row and `rows` contacts, each cell a text formatted "@", as the export fills a sheet.
SheetList ContactSheet(int rows) {
  auto sheet = std::make_shared<WorksheetCells>("Sheet1");
  const auto put = [&sheet](int row, int column, Text value) {
    SheetCell& cell = sheet->At(row, column);
    cell.value = std::move(value);
    cell.hasValue = true;
    cell.textFormat = true;
  };
  put(0, 0, "");
  put(0, 1, Utf8ToAnsi("联系人"));
  put(0, 2, Utf8ToAnsi("联系方式"));
  for (int r = 0; r < rows; ++r) {
    const bench::Contact& contact = bench::Contacts()[static_cast<std::size_t>(r)];
    const Text name = Utf8ToAnsi(contact.nameUtf8);
    put(r + 1, 0, name);
    put(r + 1, 1, name);
    put(r + 1, 2, contact.phone);
  }
  return {sheet};
}

void BM_SaveWorkbookPeakMemory(benchmark::State& state) {
  const SheetList sheets = ContactSheet(static_cast<int>(state.range(0)));
  const test::TemporaryFolder dir("vorlane-bench");
  const std::string path = dir.File("contacts.xls");
  long peakKib = 0;
  for (auto _ : state) {
    // Memory the heap kept from earlier work would hide the save's own.
    malloc_trim(0);
    ResetPeakResident();
    const long before = StatusKilobytes("VmRSS:");
    const bool saved = ReplaceFileAtomically(
        path, [&sheets](ByteSink& sink) { return WriteXlsWorkbook(sink, sheets); });
    peakKib = std::max(peakKib, StatusKilobytes("VmHWM:") - before);
    if (!saved) state.SkipWithError("the workbook was not saved");
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["peak_above_start_kib"] = static_cast<double>(peakKib);
  state.counters["peak_bytes_per_row"] =
      static_cast<double>(peakKib) * 1024.0 / static_cast<double>(state.range(0));
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

BENCHMARK(BM_SaveWorkbookPeakMemory)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(bench::kContactRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorlane

BENCHMARK_MAIN();
