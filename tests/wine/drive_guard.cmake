# The drive repair with real Windows attributes, and the Application event log.
if(KESTRO_WINDOWS)
  kestro_test(wine_drive_guard_test SOURCES drive_guard_windows_test.cpp DEPS kestro_remedy kestro_platform)
endif()
