zx_add_fuzzer(NAME pcx LIBS zx_codec_pcx SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/pcx)
