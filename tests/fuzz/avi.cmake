zx_add_fuzzer(NAME avi LIBS zx_codec_avi SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/avi)
