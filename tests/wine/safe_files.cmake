# The safe file layer on Windows: checked identity, open and deletion, exclusive
# creation, paths beyond MAX_PATH, protected and private folders.
if(KESTRO_WINDOWS)
  kestro_test(wine_safe_files_test SOURCES safe_files_windows_test.cpp protected_folder_windows_test.cpp
              DEPS kestro_platform)
  # Unix symbolic links stand in for the links Wine cannot make (unix_links.hpp);
  # made afresh before every run, at a path without links of its own.
  file(REAL_PATH "${CMAKE_BINARY_DIR}" kestro_real_binary_dir)
  set(kestro_unix_links "${kestro_real_binary_dir}/tests/unix-links")
  add_test(NAME wine_safe_files_links COMMAND sh -c
    "rm -rf '${kestro_unix_links}' && mkdir -p '${kestro_unix_links}/real/sub' && cd '${kestro_unix_links}' && printf inside > real/inner.txt && ln -s real via && ln -s real/inner.txt file-link && ln -s real/nothere.txt dangling")
  set_tests_properties(wine_safe_files_links PROPERTIES FIXTURES_SETUP kestro_unix_links)
  set_tests_properties(wine_safe_files_test PROPERTIES FIXTURES_REQUIRED kestro_unix_links)
  set_property(TEST wine_safe_files_test APPEND PROPERTY ENVIRONMENT "KESTRO_UNIX_LINKS=${kestro_unix_links}")
endif()
