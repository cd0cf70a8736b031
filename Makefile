# The two set-up commands: `make run` and `make test`. Each installs what is missing first.
BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
WERROR    := $(if $(CI),ON,OFF)
JOBS      ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/setup-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DOVANI_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Until the installer exists, `run` prepares the default host and shows it.
run: build
	@$(BUILD)/dist/arvos init
	@$(BUILD)/dist/arvos drives
	@$(BUILD)/dist/arvos profile dump --json

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/arvos-bench

clean:
	@rm -rf $(BUILD)
