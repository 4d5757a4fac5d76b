# Front door: `make run` builds and lists the example image, `make test`
# builds and runs every test.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 30

PREFIX ?= /usr/local
BENCH_DIR ?= build-bench
WINDOWS_DIR ?= build-windows
WINE64 ?= /usr/lib/wine/wine64
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_DIR))/wine WINEDEBUG=-all

.PHONY: all build run test test-plain test-sanitize demo deps deps-fuzz deps-bench fuzz \
	install package bench clean deps-windows windows test-windows package-windows

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/tvx examples/demo.d64

# Every test twice: in the normal build, then built with ASan and UBSan.
test: test-plain test-sanitize

# The wine tests, where configured, run in test-windows.
test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE wine

test-sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DTVX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

deps-fuzz:
	@scripts/install-deps.sh fuzz

deps-bench:
	@scripts/install-deps.sh bench

# The fuzzers, each for FUZZ_SECONDS, from seed corpora made in code.
fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DTVX_FUZZ=ON -DTVX_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/seeds-listing $(FUZZ_DIR)/seeds-input \
	  $(FUZZ_DIR)/corpus-listing $(FUZZ_DIR)/corpus-input
	$(FUZZ_DIR)/fuzz/fuzz_seeds $(FUZZ_DIR)/seeds-listing $(FUZZ_DIR)/seeds-input
	$(FUZZ_DIR)/fuzz/listing_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=200000 \
	  -print_final_stats=1 $(FUZZ_DIR)/corpus-listing $(FUZZ_DIR)/seeds-listing
	$(FUZZ_DIR)/fuzz/input_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(FUZZ_DIR)/corpus-input $(FUZZ_DIR)/seeds-input

# Rewrites the bundled example image from the test image builder.
demo: build
	$(BUILD_DIR)/tests/make_demo examples/demo.d64

# Stripped, as the package is.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# A Debian package of the release build in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/*.deb

# The decoding benchmark, then whole-process timings against cat.
bench: build deps-bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTVX_BENCH=ON -DTVX_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/listing_benchmark
	BUILD_DIR=$(BUILD_DIR) bench/run.sh

deps-windows:
	@scripts/install-deps.sh windows

# tvx.exe, statically linked, cross-built with MinGW-w64.
windows: deps-windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The platform-neutral tests as Windows programs under wine, then tvx.exe
# itself under wine, driven from the Linux build.
test-windows: windows deps
	$(WINE_ENV) $(WINE64) $(WINDOWS_DIR)/tvx.exe --version > /dev/null
	$(WINE_ENV) ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_DIR) -DTVX_WINDOWS_DIR=$(abspath $(WINDOWS_DIR)) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L wine

# A .zip with tvx.exe, the README and the manual page as text.
package-windows: windows
	cd $(WINDOWS_DIR) && cpack -G ZIP
	@ls $(WINDOWS_DIR)/*.zip

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(BENCH_DIR) $(WINDOWS_DIR)
