# Mount table lines and drive-root names: the drive watch and the worm-damage model.
kestro_fuzz(fuzz_drive_names SOURCES drive_names_fuzz.cpp ${CMAKE_SOURCE_DIR}/cli/scan/media_watch.cpp
            DEPS kestro_remedy kestro_io)
