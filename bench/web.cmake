# Web: FetchText of a 60 KB page from a local server beside a bare libcurl loop that also makes a
# new handle and connection per request, on one thread and on three, with the host given as a
# number and by name.
find_package(CURL REQUIRED)
add_executable(web_bench ${CMAKE_CURRENT_LIST_DIR}/web_fetch_text.cpp)
target_link_libraries(web_bench PRIVATE vorlane_harvest vorlane_web_internals vorlane_testsupport
                      vorlane_bench_support CURL::libcurl benchmark::benchmark)
