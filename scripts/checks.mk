# Checks beyond the test suite: sanitizers, fuzzing, static analysis, formatting, soak and
# durability runs. Included by the Makefile.
.PHONY: test-asan fuzz fuzz-build fuzz-ci tidy tidy-ci format-check soak durability

FUZZ_SECONDS ?= 60
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
                 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

build/asan/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset asan

build/fuzz/build.ninja: CMakeLists.txt CMakePresets.json | deps
	cmake --preset fuzz

# The whole suite under address, leak and undefined-behaviour sanitizers.
test-asan: deps build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --preset asan -j $(JOBS)

fuzz-build: deps build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (make fuzz FUZZ_SECONDS=600).
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_SECONDS)

# What CI runs: each target briefly.
fuzz-ci: fuzz-build
	fuzz/run.sh 15

# clang-tidy with the checks in .clang-tidy; a finding fails (our headers are checked through
# the sources that include them). `tidy` checks every source, tests included, with every check
# (run it before a merge). CI runs `tidy-ci`: the tests' own sources left out, and the static
# analyzer's path checks too, which take about half of each file's time (about 14 minutes on
# two cores).
TIDY_DIRS := app|bench|dozer|engine|game|net|overlay|platform|presentation|tasks|terrain|tools
TIDY_RUN = run-clang-tidy -quiet -p build/$(PRESET_TEST) -j $(JOBS)
tidy: build/$(PRESET_TEST)/build.ninja
	$(TIDY_RUN) '^$(CURDIR)/($(TIDY_DIRS))/'

tidy-ci: build/$(PRESET_TEST)/build.ninja
	$(TIDY_RUN) -checks='-clang-analyzer-*' '^$(CURDIR)/($(TIDY_DIRS))/(?!(.*/)?tests/)'

# Fails when a file is not formatted as .clang-format says (CI runs it first).
format-check: deps
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run -Werror

# SOAK_MINUTES of games played by the bot in one process, its memory sampled (bench/soak.py).
SOAK_MINUTES ?= 30
soak: build-play
	python3 bench/soak.py --minutes $(SOAK_MINUTES) --game build/$(PRESET_PLAY)/app/tessvale \
	  $(if $(wildcard build/asan/app/tessvale),--leak-game build/asan/app/tessvale)

# The request cache killed at random moments, DURABILITY_RUNS times (bench/durability.py).
DURABILITY_RUNS ?= 100
durability: build-test
	python3 bench/durability.py --runs $(DURABILITY_RUNS) --tool build/$(PRESET_TEST)/bench/tessvale_cache_kill
