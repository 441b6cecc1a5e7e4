# The result list: rows inserted at the top through the result-list operations, beside
# QTableWidget::insertRow(0); one painted frame of the list with short and giant cells, beside a
# QTableWidget with the same cells; rows handed from threads to the window, beside the same rows
# handed to a plain deque through bare condition variables.
add_executable(shell_bench ${CMAKE_CURRENT_SOURCE_DIR}/shell_result_list.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/shell_list_paint.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/shell_hand_over.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/bare_row_hand_over.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/offscreen_benchmark_main.cpp)
target_link_libraries(shell_bench PRIVATE vorlane_shell_internals vorlane_bench_support
                      benchmark::benchmark)

# The program as a whole without a screen: the real workers harvesting a local site (served from
# a child process) into the window's list, beside the bare libcurl fetch of the same pages, beside
# those fetches each handing a row over and waiting for it, and beside the workers without a
# window; giant contact names; how late the window's thread runs a posted event while rows arrive,
# beside an idle window.
find_package(CURL REQUIRED)
add_executable(shell_program_bench
               ${CMAKE_CURRENT_LIST_DIR}/shell_program_rows.cpp
               ${CMAKE_CURRENT_LIST_DIR}/shell_program_site.cpp
               ${CMAKE_CURRENT_LIST_DIR}/site_process.cpp
               ${CMAKE_CURRENT_LIST_DIR}/bare_curl_fetch.cpp
               ${CMAKE_CURRENT_LIST_DIR}/bare_row_hand_over.cpp)
target_link_libraries(shell_program_bench PRIVATE vorlane_shell_internals vorlane_harvest
                      vorlane_web vorlane_testsupport vorlane_bench_support CURL::libcurl
                      benchmark::benchmark)
