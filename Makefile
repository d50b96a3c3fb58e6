# Quick start: `make run` builds what the game host needs to play (programs,
# plug-ins, libraries, the run tree's files; no test) and starts it; `make
# test` builds everything in the same folder and runs every test, then again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the threaded ones
# under ThreadSanitizer.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build build-asan build-tsan run-tree run test test-main test-asan test-tsan check-main check-asan check-tsan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The run tree alone (cmake/RunTree.cmake, target vorantex_run_tree).
run-tree: configure
	cmake --build $(BUILD) -j $(JOBS) --target vorantex_run_tree

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORANTEX_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTEX_TSAN=ON $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)

run: run-tree
	cd $(BUILD)/run/Program && ./VorantexGUI

# `make test` runs three stages, each a build and its tests, and ends with
# the time each took and its test counts. Each sanitizer build compiles only
# what its tests need (cmake/RunTree.cmake).
STAGE_TIMES ?= $(BUILD)/make-test-times.txt
STAGE       = bash scripts/timed_stage.sh

test:
	@rm -f $(STAGE_TIMES)
	@start=$$(date +%s); \
	$(MAKE) --no-print-directory test-main test-asan test-tsan; status=$$?; \
	seconds=$$(( $$(date +%s) - start )); \
	echo "== make test: each stage's time (build and tests) and tests"; \
	cat $(STAGE_TIMES) 2>/dev/null; \
	printf 'total   %3dm%02ds\n' $$((seconds / 60)) $$((seconds % 60)); \
	exit $$status

test-main:
	@$(STAGE) normal $(STAGE_TIMES) $(MAKE) --no-print-directory check-main

test-asan:
	@$(STAGE) asan $(STAGE_TIMES) $(MAKE) --no-print-directory check-asan

test-tsan:
	@$(STAGE) tsan $(STAGE_TIMES) $(MAKE) --no-print-directory check-tsan

check-main: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Tests labelled "heavy" (long table generations) run only in the main build.
check-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE heavy

# Tests labelled "threads" (engine workers, callbacks, pondering) run again
# under ThreadSanitizer.
check-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L threads

bench: build
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
