# Front door: `make run` builds and lists the example image, `make test`
# builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build run test demo deps clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/tvx examples/demo.d64

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Rewrites the bundled example image from the test image builder.
demo: build
	$(BUILD_DIR)/tests/make_demo examples/demo.d64

clean:
	rm -rf $(BUILD_DIR)
