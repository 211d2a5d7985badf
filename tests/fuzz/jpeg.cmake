zx_add_fuzzer(NAME jpeg LIBS zx_codecs SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/jpeg)
