zx_add_fuzzer(NAME ico LIBS zx_codec_pxm SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/ico)
