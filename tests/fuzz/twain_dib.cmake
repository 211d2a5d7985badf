zx_add_fuzzer(NAME twain_dib LIBS zx_acquire SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/twain_dib)
