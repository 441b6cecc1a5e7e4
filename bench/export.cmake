# The export's components, cell by cell, into the .xls writer, beside libxlsxwriter writing the
# same cells, in its normal and its constant_memory mode.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_workbook.cpp)
target_link_libraries(export_bench PRIVATE vorlane_export vorlane_encoding vorlane_testsupport
                      vorlane_bench_support benchmark::benchmark PkgConfig::XLSXWRITER)

# The same export as the running program makes it: the window's button, its list and its message
# processing between cells (Qt offscreen), beside libxlsxwriter's constant_memory mode.
add_executable(export_window_bench ${CMAKE_CURRENT_LIST_DIR}/export_window_path.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/offscreen_benchmark_main.cpp)
target_link_libraries(export_window_bench PRIVATE vorlane_shell_internals vorlane_export
                      vorlane_encoding vorlane_testsupport vorlane_bench_support
                      benchmark::benchmark PkgConfig::XLSXWRITER)

# The .xls writer's peak memory while it saves workbooks of several sizes.
add_executable(export_memory_bench ${CMAKE_CURRENT_LIST_DIR}/export_writer_memory.cpp)
target_link_libraries(export_memory_bench PRIVATE vorlane_export_internals vorlane_encoding
                      vorlane_testsupport benchmark::benchmark)
