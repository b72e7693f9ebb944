# The POSIX protected folder (0700, links refused); Windows has its own under Wine.
if(NOT KESTRO_WINDOWS)
  kestro_test(platform_protected_folder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/protected_folder_test.cpp DEPS kestro_platform)
endif()
