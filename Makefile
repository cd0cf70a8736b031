# The two set-up commands: `make run` and `make test`. Each installs what is missing first:
# `make run` only what building and running the programs needs, `make test` everything.
BUILD        ?= build
BUILDTYPE    ?= RelWithDebInfo
WERROR       := $(if $(CI),ON,OFF)
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# How long `make test` runs each fuzzer: enough to replay the seeds and try a little more.
FUZZ_BRIEF   ?= 10
# What `make dist` builds; `make run` builds less (see there).
DIST_TARGET  := dist

# Sanitizer reports are written to files in the build's reports/ folder, since a child program's
# report would otherwise vanish into a test's captured output; any file there fails the run.
sanitizer_env = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:log_path=$(CURDIR)/$(1)/reports/asan \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=$(CURDIR)/$(1)/reports/ubsan \
                TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$(CURDIR)/$(1)/reports/tsan
sanitized_ctest = rm -rf $(1)/reports && mkdir -p $(1)/reports && \
                  { $(call sanitizer_env,$(1)) ctest --test-dir $(1) --output-on-failure -j $(JOBS) $(2); status=$$?; \
                    if [ -n "$$(ls $(1)/reports)" ]; then cat $(1)/reports/*; echo "sanitizer reports: $(1)/reports"; exit 1; fi; \
                    exit $$status; }

.PHONY: all deps configure build dist run test check asan tsan fuzz bench bench-fleet package clean

all: build

deps:
	@scripts/setup-deps all

# Configures for everything, the tests and benchmarks included, whatever the folder held before.
configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DOVANI_WERROR=$(WERROR) \
	  -DOVANI_TESTS=ON -DOVANI_BENCH=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The distribution alone (build/dist/: the programs, the product files, the window's module).
# A new build folder is configured without the tests and benchmarks, whose packages `make run`
# does not install; one configured before keeps what it has, so `make run` after `make test`
# configures nothing again, and `make test` after `make run` only adds the tests: the
# distribution's objects are compiled the same either way and are not built again.
dist: DEPS ?= run
dist:
	@scripts/setup-deps $(DEPS)
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) \
	  -DOVANI_WERROR=$(WERROR) -DOVANI_TESTS=OFF -DOVANI_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(DIST_TARGET)

# Starts the installer on the default host (see README for the host settings), once what running
# it needs is built, with the `arvos` command: the manual pages come with `make dist`.
run: DIST_TARGET = run-set
run: dist
	@$(BUILD)/dist/ovani-setup

# Every test: the plain suite, then the sanitizer builds and a brief run of each fuzzer.
test: check
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_BRIEF)

# The plain suite alone, for a quick round while working.
check: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; the threading,
# installation and uninstall tests (those labelled `threads` in tests/CMakeLists.txt) under
# ThreadSanitizer.
asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVANI_SANITIZE=address -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@$(call sanitized_ctest,build-asan)

tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVANI_SANITIZE=thread -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@$(call sanitized_ctest,build-tsan,-L threads)

# Runs each fuzzer for FUZZ_SECONDS on a copy of its seed corpus (the seeds stay as they are).
# The fuzzers are the ones the build made, listed by fuzz/CMakeLists.txt in fuzzers.txt.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOVANI_SANITIZE=fuzzer -DOVANI_TESTS=OFF -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@fuzzers=$$(cat build-fuzz/fuzz/fuzzers.txt) || exit 1; count=0; \
	for f in $$fuzzers; do \
	  rm -rf build-fuzz/corpus/$$f && mkdir -p build-fuzz/corpus/$$f && cp fuzz/corpus/$$f/* build-fuzz/corpus/$$f/ && \
	  echo "fuzz $$f: $(FUZZ_SECONDS) s" && \
	  build-fuzz/fuzz/fuzz-$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	    -artifact_prefix=build-fuzz/crash-$$f- build-fuzz/corpus/$$f 2>build-fuzz/fuzz-$$f.log || \
	  { tail -40 build-fuzz/fuzz-$$f.log; echo "fuzz: 0 passed, 1 failed"; exit 1; }; \
	  count=$$((count + 1)); \
	done; \
	echo "fuzz: $$count passed, 0 failed"

bench: build
	@$(BUILD)/bench/arvos-bench

# The fleet role over SSH at scale: 100 test desktops in namespaces of their own, as the
# superuser, for some minutes (bench/fleet_bench.sh; docs/PERFORMANCE.md has its figures).
bench-fleet: build
	@bench/fleet_bench.sh $(BUILD)

# A Debian package of the installer, the product files and the arvos command, in $(BUILD)/package:
# the distribution alone is built for it.
package:
	@$(MAKE) --no-print-directory dist DEPS=package
	@cmake --build $(BUILD) --target package

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz
