# The rule that decides which processes a file's removal may end (portable, fakes).
kestro_test(platform_process_ending_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_ending_test.cpp DEPS kestro_platform)
