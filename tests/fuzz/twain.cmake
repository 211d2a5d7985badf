zx_add_fuzzer(NAME twain LIBS zx_twain_test_script SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/twain)
