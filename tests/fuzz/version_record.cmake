# The tools page's version record and path rules, and the process paths the
# process scan and the ending of processes read.
kestro_fuzz(fuzz_version_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_record_fuzz.cpp DEPS kestro_systools)
kestro_fuzz(fuzz_systools_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/systools_path_fuzz.cpp DEPS kestro_systools)
kestro_fuzz(fuzz_process_path SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_path_fuzz.cpp DEPS kestro_scan)
