# The whole export path (components, cell by cell, .xls writer) beside libxlsxwriter writing the
# same cells, in its normal and its constant_memory mode.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_workbook.cpp)
target_link_libraries(export_bench PRIVATE vorlane_export vorlane_test_server benchmark::benchmark
                      PkgConfig::XLSXWRITER)
