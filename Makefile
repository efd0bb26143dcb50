# The commands people type; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test run dos dos-dist package test-dist bench clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	cd examples/posix && ../../$(BUILD)/orvikpos

dos:
	cmake -S platform/dos -B $(BUILD)/dos
	cmake --build $(BUILD)/dos -j $(JOBS)

dos-dist: dos
	@echo "$(BUILD)/dos/orvikpos-dos.zip"

package: build
	cd $(BUILD) && cpack

# The release forms as users get them (the zip's scenario runs in make test).
test-dist: package
	tests/dist/package-test $(BUILD)

bench: build
	cmake --build $(BUILD) --target launcher_bench -j $(JOBS)
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
