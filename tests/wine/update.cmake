# The update page against a loopback HTTP server, in-process under Wine.
if(KESTRO_WINDOWS)
  kestro_test(wine_update_page_test SOURCES update_page_test.cpp
              DEPS kestro_app_update_page kestro_update kestro_sigdb kestro_test_http comctl32 gdi32)
  set_property(TEST wine_update_page_test APPEND PROPERTY RESOURCE_LOCK kestro_update_server_setting)
  # The signed and unsigned test programs of the tools page's file test.
  if(TARGET kestro_systools_signee)
    add_dependencies(wine_update_page_test kestro_systools_signee)
  endif()
endif()
