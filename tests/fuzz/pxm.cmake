zx_add_fuzzer(NAME pxm LIBS zx_codec_pxm SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/pxm)
