# The commands people type; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
BENCH_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# Also for the builds that CMake runs inside a build (the DOS programs of the tests).
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)

.PHONY: all build test run dos dos-dist package test-dist install uninstall test-sanitize fuzz bench clean

all: build

# The program alone: a first configuration leaves the tests out, so that
# only the build's packages are needed; `make test` turns them on.
build:
	scripts/install-dependencies build
	[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DORVIK_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

test:
	scripts/install-dependencies all
	cmake -S . -B $(BUILD) -DORVIK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# On a copy of the examples, so that playing leaves the work tree alone.
run: build
	[ -d $(BUILD)/examples ] || cp -R examples/posix $(BUILD)/examples
	cd $(BUILD)/examples && $(abspath $(BUILD))/orvikpos

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` put there, as its manifest lists it
# (give the same DESTDIR).
uninstall:
	DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD)/install_manifest.txt

dos:
	scripts/install-dependencies dos
	cmake -S platform/dos -B $(BUILD)/dos
	cmake --build $(BUILD)/dos -j $(JOBS)

# The plain zip and the FreeDOS package, beside ORVIKPOS.COM.
dos-dist: dos
	@echo "$(BUILD)/dos/orvikpos-dos.zip $(BUILD)/dos/ORVIKPOS.ZIP"

# The Debian source and binary packages, from dpkg-buildpackage on a copy of
# the tree as a clean clone has it (debian/rules: hardened, stripped).
package:
	scripts/install-dependencies release
	JOBS=$(JOBS) scripts/debian-package $(BUILD)/package

# The release forms as users get them, each built twice to the same bytes
# (the zips' DOSBox scenarios run in make test).
test-dist: package dos-dist
	scripts/install-dependencies all
	tests/dist/package-test $(BUILD)/package
	tests/dist/freedos-test $(BUILD)/dos
	JOBS=$(JOBS) tests/dist/reproducible-test $(BUILD)
	tests/dist/install-test $(BUILD)/install-test

# The unit, end-to-end and hardening tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, leaks included (the DOS build has no sanitizers).
test-sanitize:
	scripts/install-dependencies all
	cmake -S . -B $(BUILD)-asan -DORVIK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE 'dos|console'

# Each fuzz target for FUZZ_SECONDS; a crash fails it, its input kept in $(BUILD)-fuzz/artifacts.
fuzz:
	scripts/install-dependencies all
	tests/fuzz/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

# BENCH_FLAGS=--dirty measures a work tree with uncommitted changes (the
# results say so); bench/run refuses it otherwise.
bench:
	scripts/install-dependencies all
	cmake -S . -B $(BUILD) -DORVIK_TESTS=ON
	cmake --build $(BUILD) --target bench_stamp -j $(JOBS)
	bench/run $(BENCH_FLAGS) $(BUILD)

clean:
	rm -rf $(BUILD)
