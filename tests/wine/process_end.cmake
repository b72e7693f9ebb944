# Ending the processes of a file under Wine: only those started from that very
# file, never a copy elsewhere, a look-alike name or a core system process.
if(KESTRO_WINDOWS)
  kestro_test(wine_process_end_test SOURCES process_end_test.cpp DEPS kestro_platform TIMEOUT 120)
  add_dependencies(wine_process_end_test kestro-test-sleeper)
endif()
