# The two commands of the README: `make run` and `make test`; `make asan`
# runs the whole suite under the address and undefined-behaviour sanitizers,
# `make fuzz` each libFuzzer target for FUZZ_SECONDS (clang).
PRESET := $(if $(CI),ci,default)
BUILD_DIR := $(if $(CI),build-ci,build)
DEMO_DIR := $(BUILD_DIR)/demo-game
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build run test bench asan fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Only what playing needs: the player and the demo game.
run: configure
	@cmake --build --preset $(PRESET) --target kivora demo-game
	@bash scripts/run-demo.sh $(BUILD_DIR) $(DEMO_DIR)

test: build
	@ctest --preset $(PRESET) -j $$(nproc)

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
