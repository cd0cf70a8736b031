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

# Starts the installer on the default host (see README for the host settings).
run: build
	@$(BUILD)/dist/ovani-setup

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/arvos-bench

clean:
	@rm -rf $(BUILD)
