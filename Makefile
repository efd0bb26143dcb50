# The commands people type; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build test run dos dos-dist package test-dist test-sanitize fuzz bench clean

all: build

# The Debian packages the build and the tests need (installed only if missing).
deps:
	scripts/install-dependencies

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD)

build: deps $(BUILD)/CMakeCache.txt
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

# The unit, end-to-end and hardening tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, leaks included (the DOS build has no sanitizers).
test-sanitize:
	cmake -S . -B $(BUILD)-asan -DORVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE dos

# Each fuzz target for FUZZ_SECONDS; a crash fails it, its input kept in $(BUILD)-fuzz/artifacts.
fuzz:
	tests/fuzz/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD) --target launcher_bench -j $(JOBS)
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
