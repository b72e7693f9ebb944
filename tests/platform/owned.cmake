# The owning handle template (portable; the Win32 kinds are tested under Wine).
kestro_test(platform_owned_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/owned_test.cpp DEPS kestro_platform)
