# The commands people type; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test run dos bench clean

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

bench: build
	cmake --build $(BUILD) --target launcher_bench -j $(JOBS)
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
