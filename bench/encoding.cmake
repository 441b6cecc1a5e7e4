# Code-page conversion: Utf8ToAnsi beside glibc iconv(3).
add_executable(encoding_bench ${CMAKE_CURRENT_LIST_DIR}/encoding_utf8_to_ansi.cpp)
target_link_libraries(encoding_bench PRIVATE vorlane_encoding vorlane_testsupport
                      benchmark::benchmark)
