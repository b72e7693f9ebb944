# The x64 setup installed, upgraded, used, updated from a signed publication on
# a loopback server and uninstalled under Wine, in a prefix of its own under the
# build tree (tests/wine/setup_test.sh).
if(KESTRO_WINDOWS AND NOT KESTRO_WINDOWS_X86 AND TARGET kestro_setup AND KESTRO_MAKENSIS)
  # The same program as an older version, to install over.
  set(kestro_older_setup ${CMAKE_BINARY_DIR}/tests/KESTRO-Antivirus-0.1-older-setup.exe)
  kestro_nsis_setup(${kestro_older_setup} 0.1)
  add_custom_target(kestro_older_setup ALL DEPENDS ${kestro_older_setup})
  # The program update the end-to-end update step publishes: it leaves a
  # marker file when started.
  add_executable(kestro_update_marker WIN32 update_marker_main.cpp)
  target_link_options(kestro_update_marker PRIVATE -municode)
  kestro_setup_target(kestro_update_marker)
  set_target_properties(kestro_update_marker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME wine_setup_test
           COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/setup_test.sh ${KESTRO_SETUP_FILE} ${kestro_older_setup}
                   $<TARGET_FILE:kestro-demo-tree> ${CMAKE_BINARY_DIR}/setup-test
                   $<TARGET_FILE:kestro-sigtool> $<TARGET_FILE:kestro_app_driver>
                   $<TARGET_FILE:kestro_update_marker> ${CMAKE_SOURCE_DIR}/tests/update/keys/test.key)
  set_tests_properties(wine_setup_test PROPERTIES TIMEOUT 600)
endif()
