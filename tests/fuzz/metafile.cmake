zx_add_fuzzer(NAME metafile LIBS zx_codec_metafile Qt6::Gui SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/metafile)
