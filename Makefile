# make run    builds and starts vornapp
# make test   builds and runs every test, then again under the sanitizers,
#             then each fuzz target for FUZZ_SECONDS (scripts/test.sh)
# make fuzz   builds and runs only the fuzz targets
# make bench  builds and runs the benchmarks
# make pictures  remakes the README's screen pictures and sample file in docs/
# make install [PREFIX=/usr/local] [DESTDIR=...]   installs vornapp, its man page,
#             README and LICENSE (built in $(DIST): the program alone, Release,
#             Debian's hardening flags, stripped)
# make package [MAINTAINER='Name <address>']   builds the Debian package in
#             $(DIST) and checks it with lintian
# make windows  cross-builds vornapp.exe and its zip in $(BUILD)-windows (mingw-w64)
BUILD ?= build
DIST ?= $(BUILD)-dist
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test fuzz bench pictures install package windows clean

all: build

setup:
	@scripts/setup.sh --log $(BUILD)/setup.log develop

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vornapp
	@$(BUILD)/src/vornapp

test:
	@scripts/setup.sh --log $(BUILD)/setup.log test
	@CMAKE_FLAGS="$(CMAKE_FLAGS)" JOBS=$(JOBS) scripts/test.sh $(BUILD)

fuzz: setup
	@JOBS=$(JOBS) scripts/test.sh $(BUILD) fuzz

bench: build
	@if [ -x bench/run.sh ]; then bench/run.sh $(BUILD); else echo "no benchmarks yet"; fi

pictures: build
	@$(BUILD)/tools/readme_pictures docs

install:
	@scripts/setup.sh --log $(DIST)/setup.log program
	@JOBS=$(JOBS) scripts/dist.sh $(DIST) install $(PREFIX)

package:
	@scripts/setup.sh --log $(DIST)/setup.log package
	@JOBS=$(JOBS) scripts/dist.sh $(DIST) package

windows:
	@scripts/setup.sh --log $(BUILD)/setup.log windows
	@cmake -S . -B $(BUILD)-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake >/dev/null
	@cmake --build $(BUILD)-windows -j $(JOBS) --target vornapp windows_zip

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-release $(DIST) $(BUILD)-windows
