# The drive watch, the system-log events and the options of kestro-scan, built
# from its sources (not the tool library, whose entry point is the tool's main) (the watch itself is for Linux; its parts build everywhere).
kestro_test(cli_media_watch_test
  SOURCES media_watch_test.cpp ${CMAKE_SOURCE_DIR}/cli/scan/media_watch.cpp ${CMAKE_SOURCE_DIR}/cli/scan/scan_events.cpp
          ${CMAKE_SOURCE_DIR}/cli/scan/scan_options.cpp ${CMAKE_SOURCE_DIR}/cli/common/named_file.cpp
  DEPS kestro_scan kestro_io kestro_platform)
