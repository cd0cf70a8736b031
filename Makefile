# The two set-up commands: `make run` and `make test`. Each installs what is missing first.
BUILD        ?= build
BUILDTYPE    ?= RelWithDebInfo
WERROR       := $(if $(CI),ON,OFF)
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# The tests that run threads, installations and uninstallations, again under ThreadSanitizer.
TSAN_TESTS   ?= Window|Headless|Box|Queue|Send|Modal|Timer|Keyboard|Menu|Thread|Profile|E2e|Install|Uninstall|System

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
                 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
FUZZERS      := expand template_key key_list setup_string path actions bitmap

.PHONY: all deps configure build run test asan tsan fuzz bench clean

all: build

deps:
	@scripts/setup-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DOVANI_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the installer on the default host (see README for the host settings).
run: build
	@$(BUILD)/dist/ovani-setup

# Every test.
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; the threading,
# installation and uninstall tests under ThreadSanitizer.
asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVANI_SANITIZE=address -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir build-asan --output-on-failure -j $(JOBS)

tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVANI_SANITIZE=thread -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# Runs each fuzzer for FUZZ_SECONDS on a copy of its seed corpus (the seeds stay as they are).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOVANI_SANITIZE=fuzzer -DOVANI_TESTS=OFF -DOVANI_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in $(FUZZERS); do \
	  rm -rf build-fuzz/corpus/$$f && mkdir -p build-fuzz/corpus/$$f && cp fuzz/corpus/$$f/* build-fuzz/corpus/$$f/ && \
	  echo "fuzz $$f: $(FUZZ_SECONDS) s" && \
	  build-fuzz/fuzz/fuzz-$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 \
	    -artifact_prefix=build-fuzz/crash-$$f- build-fuzz/corpus/$$f 2>build-fuzz/fuzz-$$f.log || \
	  { tail -40 build-fuzz/fuzz-$$f.log; exit 1; }; \
	done

bench: build
	@$(BUILD)/bench/arvos-bench

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz
