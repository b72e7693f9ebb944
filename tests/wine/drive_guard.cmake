# The drive repair with real Windows attributes, and the Application event log.
if(KESTRO_WINDOWS)
  kestro_test(wine_drive_guard_test SOURCES drive_guard_windows_test.cpp DEPS kestro_remedy kestro_platform)
  add_dependencies(wine_drive_guard_test kestro-scan kestro_databases)
  # Drive Q: of the test prefix, an empty folder of the build tree, made before
  # the run (the prefix is made first when missing) and removed after it; the
  # console scanner is run on its root. DefineDosDeviceW drives do not reach
  # files under Wine 8, hence the prefix's own dosdevices link.
  set(kestro_drive_q "${CMAKE_BINARY_DIR}/tests/drive-q")
  add_test(NAME wine_drive_q_make COMMAND sh -c
    "${CMAKE_BINARY_DIR}/wine-run.sh cmd /c exit >/dev/null 2>&1; rm -rf '${kestro_drive_q}' && mkdir -p '${kestro_drive_q}' && ln -sfn '${kestro_drive_q}' '${KESTRO_WINEPREFIX}/dosdevices/q:'")
  add_test(NAME wine_drive_q_remove COMMAND sh -c "rm -f '${KESTRO_WINEPREFIX}/dosdevices/q:'; rm -rf '${kestro_drive_q}'")
  set_tests_properties(wine_drive_q_make PROPERTIES FIXTURES_SETUP kestro_drive_q)
  set_tests_properties(wine_drive_q_remove PROPERTIES FIXTURES_CLEANUP kestro_drive_q)
  set_tests_properties(wine_drive_guard_test PROPERTIES FIXTURES_REQUIRED kestro_drive_q)
  # Wine 8 cannot give the events back (OpenEventLogW, ReadEventLogW and
  # wevtutil are stubs); its ReportEventW writes each event's text to the
  # "eventlog" debug channel at the event's level instead. Read them there: a
  # warning for the detection, then information (trace) for the finished scan.
  add_test(NAME wine_event_log_entries
           COMMAND wine_drive_guard_test --gtest_filter=DriveGuardWindows.EventsGoToTheApplicationLogUnderTheProductsSource
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(wine_event_log_entries PROPERTIES TIMEOUT 120
    ENVIRONMENT "KESTRO_WINEDEBUG=warn+eventlog,trace+eventlog"
    PASS_REGULAR_EXPRESSION "warn:eventlog:ReportEventW L\"detected Worm\\.Test in E:[^\n]*run\\.lnk\".*trace:eventlog:ReportEventW L\"scan of E:[^\n]* completed: 3 files scanned, 1 detection\"")
endif()
