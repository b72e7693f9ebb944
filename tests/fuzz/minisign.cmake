# Seeds: tests/fuzz/corpus/minisign (a signature, a public key and an unencrypted secret key).
kestro_fuzz(fuzz_minisign SOURCES minisign_fuzz.cpp DEPS kestro_update)
