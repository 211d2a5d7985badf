zx_add_fuzzer(NAME gif LIBS zx_codec_gif zx_codec_lzw SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/gif)
