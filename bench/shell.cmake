# The result list: rows inserted at the top through the result-list operations, beside
# QTableWidget::insertRow(0).
add_executable(shell_bench ${CMAKE_CURRENT_SOURCE_DIR}/shell_result_list.cpp)
target_link_libraries(shell_bench PRIVATE vorlane_shell benchmark::benchmark)
