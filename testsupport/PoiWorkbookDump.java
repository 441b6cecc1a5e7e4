// SPDX-License-Identifier: MIT
// Prints every sheet and every cell of an .xls file as Apache POI's HSSF reader reads it, in the
// line format of the tests' other readers: "S", name, rows, columns for a sheet, then "C", row,
// column, kind (1 text, 6 blank, 0 anything else), number format and value for each cell, row by
// row. Texts go out hex-encoded (UTF-8) so that tabs, line breaks and empty strings stay
// unambiguous. Run in source-file mode: java -cp <POI's jars> PoiWorkbookDump.java FILE
import java.io.File;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import org.apache.poi.hssf.usermodel.HSSFCell;
import org.apache.poi.hssf.usermodel.HSSFRow;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;
import org.apache.poi.ss.usermodel.CellType;

public final class PoiWorkbookDump {
  private static String hex(String text) {
    StringBuilder out = new StringBuilder();
    for (byte b : text.getBytes(StandardCharsets.UTF_8)) out.append(String.format("%02x", b));
    return out.toString();
  }

  private static int kind(HSSFCell cell) {
    if (cell.getCellType() == CellType.STRING) return 1;
    if (cell.getCellType() == CellType.BLANK) return 6;
    return 0;
  }

  private static void dumpSheet(HSSFSheet sheet, PrintWriter out) {
    int rows = sheet.getPhysicalNumberOfRows() == 0 ? 0 : sheet.getLastRowNum() + 1;
    int columns = 0;
    for (int r = 0; r < rows; ++r) {
      HSSFRow row = sheet.getRow(r);
      if (row != null) columns = Math.max(columns, row.getLastCellNum());
    }
    out.printf("S\t%s\t%d\t%d%n", hex(sheet.getSheetName()), rows, columns);
    for (int r = 0; r < rows; ++r) {
      HSSFRow row = sheet.getRow(r);
      if (row == null) continue;
      for (int c = 0; c < row.getLastCellNum(); ++c) {
        HSSFCell cell = row.getCell(c);
        if (cell == null) continue;
        String value = cell.getCellType() == CellType.STRING ? cell.getStringCellValue() : "";
        out.printf("C\t%d\t%d\t%d\t%s\t%s%n", r, c, kind(cell),
                   hex(cell.getCellStyle().getDataFormatString()), hex(value));
      }
    }
  }

  public static void main(String[] args) throws Exception {
    PrintWriter out = new PrintWriter(System.out, false, StandardCharsets.UTF_8);
    // Read-only: the reader must take the file as it is, not repair it.
    try (POIFSFileSystem fs = new POIFSFileSystem(new File(args[0]), true);
         HSSFWorkbook book = new HSSFWorkbook(fs.getRoot(), true)) {
      for (int i = 0; i < book.getNumberOfSheets(); ++i) dumpSheet(book.getSheetAt(i), out);
    }
    out.flush();
  }
}
