zx_add_fuzzer(NAME tiff LIBS zx_codecs SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/tiff)
