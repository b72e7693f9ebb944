# Windows tests of the shared window layer.
if(KESTRO_WINDOWS)
  kestro_test(wine_winui_test SOURCES winui_window_test.cpp systools_comctl6.rc DEPS kestro_winui advapi32)
endif()
