# Text operations: FindText and ReplaceText on GBK text beside std::string doing the same work.
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_find_replace.cpp)
target_link_libraries(text_bench PRIVATE vorlane_web_internals vorlane_testsupport benchmark::benchmark)
