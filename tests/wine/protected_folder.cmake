# The undo files' folder: the descriptor handed to CreateDirectoryW, read as SDDL.
if(KESTRO_WINDOWS)
  kestro_test(wine_protected_folder_test SOURCES protected_folder_test.cpp DEPS kestro_platform)
endif()
