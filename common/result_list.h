// SPDX-License-Identifier: MIT
#pragma once

#include "common/text_types.h"

namespace vorlane {

// The result list as the export reads it and as the window fills it. Rows and columns count
// from 0. Every call is made on the thread that owns the window.
class ResultList {
 public:
  virtual ~ResultList() = default;
  virtual int InsertRow(int index) = 0;
  virtual void SetCellText(int row, int column, const Text& text) = 0;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual Text ColumnTitle(int column) const = 0;
  virtual Text CellText(int row, int column) const = 0;
};

// How a worker thread adds a row: the row is inserted at the top and its three cells set as one
// step on the window's thread, and the call returns once that is done. Once the window has gone
// the call returns at once and adds nothing.
class RowHandOver {
 public:
  virtual ~RowHandOver() = default;
  virtual void AddRowAtTop(const Text& column0, const Text& column1, const Text& column2) = 0;
};

}  // namespace vorlane
