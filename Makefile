# make run    builds and starts vornapp
# make test   builds and runs every test, then again under the sanitizers,
#             then each fuzz target for FUZZ_SECONDS (scripts/test.sh)
# make fuzz   builds and runs only the fuzz targets
# make bench  builds and runs the benchmarks
# make pictures  remakes the README's screen pictures and sample file in docs/
# make install [PREFIX=/usr/local] [DESTDIR=...]   installs vornapp, its man page,
#             README, the guides in docs/ (with the README's pictures and sample
#             file) and LICENSE (built in $(DIST): the program alone, Release,
#             hardened, stripped)
# make uninstall [PREFIX=...] [DESTDIR=...]   removes what make install put there
#             and the folders it made; fails when it finds none of it there
# make dist   writes the source release $(DIST)/vornapp-VERSION.tar.gz
# make package  builds the Debian source and binary packages from it in
#             $(DIST) (dpkg-buildpackage, debian/; the release as the upstream
#             tarball, the tests run) and checks them with lintian
# make windows  cross-builds vornapp.exe and its zip in $(BUILD)-windows (mingw-w64)
# The targets install the Debian packages they need, each its own and no
# more, where they can (scripts/setup.sh run, build, bench, fuzz, test,
# program, package, windows); none starts, enables or reconfigures a
# service. The FTN peers the netmail tests judge by (binkd, crashmail) are
# unpacked into $(BUILD)/ftn-peers, not installed. VORNAPP_SETUP=off makes
# them install nothing.
BUILD ?= build
DIST ?= $(BUILD)-dist
JOBS ?= $(shell nproc)

PEERS = $(abspath $(BUILD))/ftn-peers
SETUP = scripts/setup.sh --log $(BUILD)/setup.log --peers $(PEERS)
# The tests and benchmarks are built where their tools are there (CMake's
# VORNAPP_TESTS=AUTO): make run, which installs none of them, builds the
# program alone.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
export VORNAPP_FTN_PEERS ?= $(PEERS)

.PHONY: all setup configure build run test fuzz bench pictures install uninstall dist package windows clean

all: build

setup:
	@$(SETUP) build

configure: setup
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run:
	@$(SETUP) run
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target vornapp
	@$(BUILD)/src/vornapp

test:
	@$(SETUP) test
	@CMAKE_FLAGS="$(CMAKE_FLAGS)" JOBS=$(JOBS) scripts/test.sh $(BUILD)

fuzz:
	@$(SETUP) fuzz
	@JOBS=$(JOBS) scripts/test.sh $(BUILD) fuzz

bench:
	@$(SETUP) bench
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); else echo "no benchmarks yet"; fi

pictures: build
	@$(BUILD)/tools/readme_pictures docs

install:
	@scripts/setup.sh --log $(DIST)/setup.log program
	@JOBS=$(JOBS) scripts/dist.sh $(DIST) install $(PREFIX)

uninstall:
	@JOBS=$(JOBS) scripts/dist.sh $(DIST) uninstall $(PREFIX)

dist:
	@scripts/tarball.sh $(DIST)

package:
	@$(SETUP) package
	@JOBS=$(JOBS) scripts/package.sh $(DIST)

windows:
	@$(SETUP) windows
	@cmake -S . -B $(BUILD)-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake -DVORNAPP_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-windows -j $(JOBS) --target vornapp windows_zip

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-release $(DIST) $(BUILD)-windows
