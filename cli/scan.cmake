# The events of a scan for the system's log, for the desktop program (the tool
# builds the same sources itself, beside its other common parts).
kestro_library(kestro_scan_events
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan/scan_events.cpp ${CMAKE_CURRENT_LIST_DIR}/common/named_file.cpp
  DEPS kestro_scan kestro_io kestro_platform)

# kestro-scan: the command-line scanner.
kestro_executable(kestro-scan
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan/main.cpp ${CMAKE_CURRENT_LIST_DIR}/scan/console_output.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scan/scan_options.cpp ${CMAKE_CURRENT_LIST_DIR}/scan/path_filter.cpp
          ${CMAKE_CURRENT_LIST_DIR}/scan/media_watch.cpp ${CMAKE_CURRENT_LIST_DIR}/scan/scan_events.cpp
  DEPS kestro_cli_common kestro_scan kestro_remedy kestro_log kestro_sigdb kestro_checks kestro_platform)
target_include_directories(kestro-scan PRIVATE ${CMAKE_SOURCE_DIR})
