# Regular expressions: link extraction with RegexObject beside a bare PCRE2 16-bit JIT loop, and
# the harvest's two searches on pages of every shape beside bare PCRE2 JIT and bare RE2.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(BENCH_RE2 REQUIRED IMPORTED_TARGET re2)
find_package(ICU REQUIRED COMPONENTS uc data)
add_executable(regex_bench ${CMAKE_CURRENT_LIST_DIR}/regex_link_extraction.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/regex_first_search.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/regex_page_shapes.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/bare_regex_search.cpp)
target_link_libraries(regex_bench PRIVATE vorlane_harvest vorlane_regex_internals vorlane_encoding
                      vorlane_minified_pages vorlane_testsupport vorlane_bench_support
                      PkgConfig::BENCH_PCRE2 PkgConfig::BENCH_RE2 ICU::uc ICU::data
                      benchmark::benchmark_main)
