# Web: FetchText of a 60 KB page from a local server beside a bare libcurl loop that also makes a
# new handle and connection per request, on one thread and on three, with the host given as a
# number and by name.
find_package(CURL REQUIRED)
add_executable(web_bench ${CMAKE_CURRENT_LIST_DIR}/web_fetch_text.cpp)
target_link_libraries(web_bench PRIVATE vorlane_harvest vorlane_web_internals vorlane_testsupport
                      vorlane_bench_support CURL::libcurl benchmark::benchmark)

# The far site: an https site at a host name behind a relay of 50 ms round trips. Round trips per
# advertisement and connections per request of one worker's listing pages beside the bare
# kept-alive and fresh fetches, the time to the first 120 rows of the three workers over the
# schedule's floor, and the CPU per https request beside a bare kept-alive one.
add_executable(web_far_bench ${CMAKE_CURRENT_LIST_DIR}/web_far_site.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/bare_curl_fetch.cpp)
target_link_libraries(web_far_bench PRIVATE vorlane_harvest vorlane_web_internals vorlane_encoding
                      vorlane_testsupport vorlane_bench_support CURL::libcurl benchmark::benchmark)
