# Front door: `make run` builds and lists the example image, `make test`
# builds and runs every test.
# The builds that make starts say nothing of the folders they enter.
MAKEFLAGS += --no-print-directory

BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FALLBACK_DIR ?= build-fallback
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 30

PREFIX ?= /usr/local
ARM64_DIR ?= build-arm64
BENCH_DIR ?= build-bench
WINDOWS_DIR ?= build-windows
WINE64 ?= /usr/lib/wine/wine64
WINE_ENV = WINEPREFIX=$(abspath $(WINDOWS_DIR))/wine WINEDEBUG=-all

.PHONY: all build build-clang run test test-plain test-sanitize test-fallback demo deps deps-tests deps-fuzz \
	deps-bench fuzz install uninstall package bench clean deps-windows windows \
	test-windows package-windows deps-arm64 arm64 test-arm64 package-arm64 \
	deps-packages check-packages bench-windows deps-test-windows \
	deps-bench-windows

all: build

# In the order written: each target looks for all it needs first, in one
# look, so that what is missing is named at once and before anything is
# built; the builds themselves run in parallel inside cmake.
.NOTPARALLEL:

deps:
	@scripts/install-deps.sh

deps-tests:
	@scripts/install-deps.sh tests

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# tvx alone, quietly: what the tests need is built by `make test`.
run: deps
	@scripts/quietly.sh "configuring $(BUILD_DIR)" cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	@scripts/quietly.sh "building $(BUILD_DIR)/tvx" cmake --build $(BUILD_DIR) -j $(JOBS) --target tvx
	$(BUILD_DIR)/tvx examples/demo.d64

# Every test twice: in the normal build, then built with ASan and UBSan;
# then the terminal's tests once more on the facts a port to another POSIX
# system would have.
test: deps-tests test-plain test-sanitize test-fallback

# The wine tests, where configured, run in test-windows.
test-plain: deps-tests build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE wine

test-sanitize: deps-tests
	cmake -S . -B $(ASAN_DIR) -DTVX_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# Only what the terminal's and the folders' tests need, built with the POSIX
# fallback of the program's and the helpers' facts in place of Linux's.
FALLBACK_TESTS = terminal_test tvx_process_test image_file_test
FALLBACK_SUITES = '^(TerminalTest|EndingSignals?|EverySignalThatEndsAProgram|TvxProcess|ImageFileFinder|SystemFacts)[./]'
test-fallback: deps-tests
	cmake -S . -B $(FALLBACK_DIR) -DTVX_POSIX_FALLBACK=ON $(CMAKE_FLAGS)
	cmake --build $(FALLBACK_DIR) -j $(JOBS) --target $(FALLBACK_TESTS)
	ctest --test-dir $(FALLBACK_DIR) --output-on-failure -j $(JOBS) -R $(FALLBACK_SUITES)

deps-fuzz:
	@scripts/install-deps.sh fuzz

# Everything built once more with clang, whose warnings differ from GCC's:
# CI builds it with warnings as errors.
CLANG_DIR ?= build-clang
build-clang: deps-fuzz deps-tests
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_DIR) $(CMAKE_FLAGS)
	cmake --build $(CLANG_DIR) -j $(JOBS)

deps-bench:
	@scripts/install-deps.sh bench

# The fuzzers, each for FUZZ_SECONDS, from seed corpora made in code.
FUZZERS = listing input g64 container
# An 8050 disk's header and first directory sectors lie past 280000 bytes.
FUZZ_MAX_LEN_listing = 300000
FUZZ_MAX_LEN_input = 4096
FUZZ_MAX_LEN_g64 = 65536
FUZZ_MAX_LEN_container = 200000
fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DTVX_FUZZ=ON -DTVX_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	set -e; for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_DIR)/seeds-$$f $(FUZZ_DIR)/corpus-$$f; \
	  $(FUZZ_DIR)/fuzz/fuzz_seeds $$f $(FUZZ_DIR)/seeds-$$f; \
	done
	$(foreach f,$(FUZZERS),$(FUZZ_DIR)/fuzz/$(f)_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	  -max_len=$(FUZZ_MAX_LEN_$(f)) -print_final_stats=1 \
	  $(FUZZ_DIR)/corpus-$(f) $(FUZZ_DIR)/seeds-$(f) &&) true

# Rewrites the bundled example image from the test image builder.
demo: build
	$(BUILD_DIR)/tests/make_demo examples/demo.d64

# Stripped, as the package is.
# Both under DESTDIR where one is given: an install records what it put in
# place there, and an uninstall of the same place removes that and the
# folders it made, once they are empty.
# Only what is installed is built, once the destination is known to be
# writable.
install: deps
	@scripts/install.sh check $(BUILD_DIR) $(PREFIX)
	@scripts/quietly.sh "configuring $(BUILD_DIR)" cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	@scripts/quietly.sh "building what is installed" cmake --build $(BUILD_DIR) -j $(JOBS) --target tvx manpage deb_changelog
	@scripts/install.sh install $(BUILD_DIR) $(PREFIX)

uninstall:
	@scripts/install.sh uninstall $(BUILD_DIR) $(PREFIX)

# A Debian package of the release build in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/*.deb

# The decoding benchmark, then whole-process timings against cat.
bench: deps-bench build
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
# All under one X display of their own: under wine a console of its own
# is a window, and wine's desktop process keeps the display it started with.
XVFB_RUN = xvfb-run -a -s "-nolisten tcp"

deps-test-windows:
	@scripts/install-deps.sh windows tests

test-windows: deps-test-windows windows package-windows $(WINDOWS_DIR)/wine/system.reg
	$(WINE_ENV) $(WINE64) $(WINDOWS_DIR)/tvx.exe --version > /dev/null
	$(WINE_ENV) ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD_DIR) -DTVX_WINDOWS_DIR=$(abspath $(WINDOWS_DIR)) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(XVFB_RUN) ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L wine

# The wine prefix, made once and quietly: making it prints wine's own
# complaints about parts of Windows that a 64-bit prefix does not have.
$(WINDOWS_DIR)/wine/system.reg:
	mkdir -p $(WINDOWS_DIR)/wine
	$(WINE_ENV) $(WINE64) wineboot -i > /dev/null 2>&1 || true

# A .zip for Windows users: tvx.exe, README.txt, the manual as text, the
# licence and the example image.
package-windows: windows
	cd $(WINDOWS_DIR) && cpack -G ZIP
	@ls $(WINDOWS_DIR)/*.zip

deps-arm64:
	@scripts/install-deps.sh arm64

# A static AArch64 tvx (a Raspberry Pi with a 64-bit system), cross-built.
arm64: deps-arm64
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake $(CMAKE_FLAGS)
	cmake --build $(ARM64_DIR) -j $(JOBS)

# The platform-neutral tests and the golden listings under qemu-user.
test-arm64: arm64
	ctest --test-dir $(ARM64_DIR) --output-on-failure -j $(JOBS)

# An arm64 .deb, checked by the same lintian as the amd64 one.
package-arm64: arm64
	cd $(ARM64_DIR) && cpack -G DEB
	@ls $(ARM64_DIR)/*.deb

# tvx.exe's start-up under wine against a trivial program's.
deps-bench-windows:
	@scripts/install-deps.sh windows bench

bench-windows: deps-bench-windows windows $(WINDOWS_DIR)/wine/system.reg
	WINDOWS_DIR=$(WINDOWS_DIR) WINE64=$(WINE64) bench/windows.sh

deps-packages:
	@scripts/install-deps.sh packages arm64

# Both .deb files through lintian: no error and no warning may remain.
check-packages: deps-packages package package-arm64
	lintian --fail-on error,warning $(BUILD_DIR)/tvx_*_amd64.deb $(ARM64_DIR)/tvx_*_arm64.deb

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FALLBACK_DIR) $(FUZZ_DIR) $(CLANG_DIR) $(BENCH_DIR) $(WINDOWS_DIR) $(ARM64_DIR)
