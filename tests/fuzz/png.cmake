# Seeds as files: the suite folder also holds a sub-folder, which the driver would try to read.
file(GLOB ZX_PNG_SEEDS ${PROJECT_SOURCE_DIR}/../shared/testdata/pngsuite/*.png
     ${PROJECT_SOURCE_DIR}/../shared/testdata/pngsuite/interlaced/*.png)
zx_add_fuzzer(NAME png LIBS zx_codec_png SEEDS ${ZX_PNG_SEEDS})
