# Zentrix: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build/asan
TSAN_BUILD ?= build/tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
LAUNCHER   := $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export QT_QPA_PLATFORM ?= offscreen
# Paths relative to the checkout in ccache's keys, so another clone of the tree reuses the cache.
export CCACHE_BASEDIR ?= $(CURDIR)

PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: deps configure build run test bench asan tsan fuzz clean install

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# make install PREFIX=/usr DESTDIR=/tmp/stage: the program, zxtool, the desktop entry, the
# metainfo and the icons under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

run: build
	env -u QT_QPA_PLATFORM $(BUILD)/bin/zentrix

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# AddressSanitizer + UndefinedBehaviorSanitizer over the whole suite.
asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=address $(LAUNCHER)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# ThreadSanitizer over the background I/O tests (the programs whose tests carry the label
# "threads"; only those are built). Calls made from inside the uninstrumented Qt libraries are
# ignored (tests/tsan_qt.supp); any report fails the run.
TSAN_TARGETS ?= test_io
tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=thread -DZX_BENCH=OFF $(LAUNCHER)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan_qt.supp" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -L threads

# libFuzzer under ASan+UBSan: make fuzz FUZZ=bmp SECONDS=600 (corpus in build/fuzz-corpus/<name>).
FUZZ    ?= bmp
SECONDS ?= 60
FUZZ_BUILD ?= build/fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZX_SANITIZE=address -DZX_FUZZ=ON -DZX_TESTS=ON -DZX_BENCH=OFF $(LAUNCHER)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_$(FUZZ)
	mkdir -p build/fuzz-corpus/$(FUZZ)
	$(FUZZ_BUILD)/fuzz/fuzz_$(FUZZ) -max_total_time=$(SECONDS) -rss_limit_mb=4096 -timeout=10 \
	  build/fuzz-corpus/$(FUZZ) $$(cat tests/fuzz/seeds_$(FUZZ).txt 2>/dev/null)

clean:
	rm -rf $(BUILD)
