# Front door: `make play` and `make test` install what is missing, build, then run.
PRESET_TEST ?= dev
PRESET_PLAY ?= release
JOBS ?= $(shell nproc)
# Play starts in the first scene of the build list, the main menu.
PLAY_ARGS ?=

# Let ccache reuse objects across clones in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: play test deps build-test build-play bench format clean platform platform-bench install replays

deps:
	@bash scripts/install-deps.sh

build/$(PRESET_TEST)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset $(PRESET_TEST)

build/$(PRESET_PLAY)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset $(PRESET_PLAY)

build-test: deps build/$(PRESET_TEST)/build.ninja
	cmake --build --preset $(PRESET_TEST) -j $(JOBS)

build-play: deps build/$(PRESET_PLAY)/build.ninja
	cmake --build --preset $(PRESET_PLAY) -j $(JOBS)

test: build-test
	ctest --preset $(PRESET_TEST) -j $(JOBS)

play: build-play
	./build/$(PRESET_PLAY)/app/tessvale $(PLAY_ARGS)

# The game, its assets, a desktop entry and an icon under PREFIX (e.g. PREFIX=~/.local).
PREFIX ?= /usr/local
install: build-play
	cmake --install build/$(PRESET_PLAY) --prefix $(PREFIX)

# From the build folder: the terrain benchmarks find the sources' assets relative to it. Then
# the Game scene's load, arrival and steady frames on the big dig level, and a headless bot game.
bench: build-play
	cd build/$(PRESET_PLAY) && ./bench/tessvale_bench
	python3 bench/game_frames.py ./build/$(PRESET_PLAY)/app/tessvale --runs 1
	python3 bench/bot_game.py ./build/$(PRESET_PLAY)/app/tessvale --runs 3

# The platform service on this machine, for `make play` in another terminal (see README).
platform: build-play
	./build/$(PRESET_PLAY)/platform/tessvale-platform serve --write-game-settings $(PLATFORM_ARGS)

platform-bench: build-play
	./build/$(PRESET_PLAY)/platform/tessvale-platform-bench $(PLATFORM_BENCH_ARGS)

# Re-records the level replays the tests play (app/tests/replays); REPLAYS="DigTrench --missing"
# picks levels or only what has no replay yet.
replays: build-play
	python3 tools/replays/record_replays.py --binary ./build/$(PRESET_PLAY)/app/tessvale $(REPLAYS)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build

include scripts/checks.mk
