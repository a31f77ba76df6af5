# The two commands of the README: `make run` and `make test`.
PRESET := $(if $(CI),ci,default)
BUILD_DIR := $(if $(CI),build-ci,build)
DEMO_DIR := $(BUILD_DIR)/demo-game

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf build build-ci build-asan build-fuzz
