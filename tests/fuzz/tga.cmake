zx_add_fuzzer(NAME tga LIBS zx_codec_tga SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/tga)
