# Harvest: a listing page of 1,000 advertisements through HarvestListingPage beside the bare
# libcurl fetch of the same pages; three workers beside three bare fetches; a worker's resident
# memory over 10,000 listing pages, its peak on a 100 MiB page, and the process's peak with three
# workers on endless bodies.
find_package(CURL REQUIRED)
add_executable(harvest_bench ${CMAKE_CURRENT_LIST_DIR}/harvest_listing_rows.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/harvest_worker_memory.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/harvest_three_workers.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/shell_program_site.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/site_process.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/bare_curl_fetch.cpp)
target_link_libraries(harvest_bench PRIVATE vorlane_harvest vorlane_web_internals vorlane_encoding
                      vorlane_regex vorlane_testsupport vorlane_bench_support CURL::libcurl
                      benchmark::benchmark_main)
