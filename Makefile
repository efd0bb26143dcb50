# The commands people type; CMake does the building.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
DESTDIR ?=
RELEASE = $(BUILD)/release
# Also for the builds that CMake runs inside a build (the DOS programs of the tests).
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)
# The distribution's hardening flags, the ones its own packages are built with.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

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

dos-dist: dos
	@echo "$(BUILD)/dos/orvikpos-dos.zip"

# Built apart from the tests, with the hardening flags, stripped.
package:
	scripts/install-dependencies release
	cmake -S . -B $(RELEASE) -DORVIK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -B $(abspath $(BUILD))

# The release forms as users get them (the zip's scenario runs in make test).
test-dist: package
	scripts/install-dependencies all
	tests/dist/package-test $(BUILD)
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

bench:
	scripts/install-dependencies all
	cmake -S . -B $(BUILD) -DORVIK_TESTS=ON
	cmake --build $(BUILD) --target orvikpos launcher_bench -j $(JOBS)
	bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
