// SPDX-License-Identifier: MIT
// Prints every sheet and every cell of a workbook as SheetJS reads it, in the line format of the
// tests' other readers: "S", name, rows, columns for a sheet, then "C", row, column, kind (1 text,
// 6 blank, 0 anything else), number format and value for each cell, row by row. Texts go out
// hex-encoded (UTF-8). Usage: node dump_workbook.js FILE
'use strict';
const XLSX = require('xlsx');

const hex = (text) => Buffer.from(text, 'utf8').toString('hex');
const kind = (cell) => (cell.t === 's' ? 1 : cell.t === 'z' ? 6 : 0);

// WTF: an unexpected record is an error, not something to skip.
const book = XLSX.readFile(process.argv[2], {cellNF: true, sheetStubs: true, WTF: true});
const lines = [];
for (const name of book.SheetNames) {
  const sheet = book.Sheets[name];
  const range = sheet['!ref'] ? XLSX.utils.decode_range(sheet['!ref']) : null;
  const rows = range ? range.e.r + 1 : 0;
  const columns = range ? range.e.c + 1 : 0;
  lines.push(`S\t${hex(name)}\t${rows}\t${columns}`);
  for (let r = 0; r < rows; ++r) {
    for (let c = 0; c < columns; ++c) {
      const cell = sheet[XLSX.utils.encode_cell({r, c})];
      if (!cell) continue;
      const value = cell.t === 's' ? String(cell.v) : '';
      lines.push(`C\t${r}\t${c}\t${kind(cell)}\t${hex(cell.z || 'General')}\t${hex(value)}`);
    }
  }
}
process.stdout.write(lines.map((line) => line + '\n').join(''));
