# The two commands of the README: `make run` and `make test`; `make asan`
# runs the whole suite under the address and undefined-behaviour sanitizers,
# `make fuzz` each libFuzzer target for FUZZ_SECONDS (clang). `make install
# PREFIX=DIR` installs the programs, man pages, desktop entry, icon and
# metainfo; `make deb` builds the Debian package into $(BUILD_DIR).
PRESET := $(if $(CI),ci,default)
BUILD_DIR := $(if $(CI),build-ci,build)
DEMO_DIR := $(BUILD_DIR)/demo-game
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
PROGRAMS := kivora kivora-setup kivora-pack kivora-dump

.PHONY: all deps deps-build configure configure-build build run test bench asan fuzz install deb clean

all: build

# Every group of packages: playing, building, the developer and test tools.
deps:
	@bash scripts/install-deps.sh

# What playing and building need, nothing more.
deps-build:
	@bash scripts/install-deps.sh play build

configure: deps
	@cmake --preset $(PRESET) >/dev/null

configure-build: deps-build
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Only what playing needs: the player and the demo game.
run: configure-build
	@cmake --build --preset $(PRESET) --target kivora demo-game
	@bash scripts/run-demo.sh $(BUILD_DIR) $(DEMO_DIR)

# A suite that found no tests (GoogleTest missing) fails instead of passing.
test: build
	@ctest --preset $(PRESET) -j $$(nproc) --no-tests=error

install: configure-build
	@cmake --build --preset $(PRESET) --target $(PROGRAMS)
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

deb: configure-build
	@cmake --build --preset $(PRESET) --target $(PROGRAMS)
	@cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@bash scripts/run-bench.sh $(BUILD_DIR)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@bash scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-ci build-asan build-fuzz
