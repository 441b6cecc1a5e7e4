# Regular expressions: link extraction with RegexObject beside a bare PCRE2 16-bit JIT loop.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
find_package(ICU REQUIRED COMPONENTS uc data)
add_executable(regex_bench ${CMAKE_CURRENT_LIST_DIR}/regex_link_extraction.cpp)
target_link_libraries(regex_bench PRIVATE vorlane_regex vorlane_encoding PkgConfig::BENCH_PCRE2
                      ICU::uc ICU::data benchmark::benchmark)
