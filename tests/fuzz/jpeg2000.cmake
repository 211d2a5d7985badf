zx_add_fuzzer(NAME jpeg2000 LIBS zx_codec_jpeg2000 SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/jpeg2000)
