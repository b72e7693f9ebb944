# The shortcut check never looks at a network or device target (both trees; the
# Windows tree runs it under Wine against the real existence test).
kestro_test(checks_shortcut_target_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shortcut_target_test.cpp DEPS kestro_checks)
