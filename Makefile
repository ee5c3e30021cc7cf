# The two set-up commands: `make run` and `make test`. Both install what they need first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test run package clean sanitize fuzz

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Plays FILE, or the demo clip made at build time.
run: build
	@scripts/run-player $(BUILD) $(abspath $(or $(FILE),$(BUILD)/demo/korvel-demo.mkv))

# The Debian package, $(BUILD)/korvel_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

# AddressSanitizer and UndefinedBehaviorSanitizer over every test.
sanitize:
	LSAN_OPTIONS=suppressions=$(abspath scripts/lsan.supp) \
	  $(MAKE) test BUILD=build-asan CMAKE_FLAGS=-DKORVEL_SANITIZE=ON

# Every fuzz target, FUZZ_SECONDS each (ten minutes), built by clang with libFuzzer and the
# sanitizers. `make test` builds them too and runs each for a few seconds only. Seed corpora:
# tests/fuzz/corpus/<target>.
FUZZ_SECONDS ?= 600
fuzz: deps
	scripts/check-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
