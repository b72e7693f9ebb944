kestro_fuzz(fuzz_clr_header SOURCES clr_header_fuzz.cpp DEPS kestro_checks)
