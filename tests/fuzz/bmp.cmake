zx_add_fuzzer(NAME bmp LIBS zx_codecs
              SEEDS ${PROJECT_SOURCE_DIR}/../shared/testdata/bmpsuite/g ${PROJECT_SOURCE_DIR}/../shared/testdata/bmpsuite/b
                    ${PROJECT_SOURCE_DIR}/../shared/testdata/bmpsuite/q)
