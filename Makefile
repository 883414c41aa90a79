# Front door for the two set-up commands of the README.
BUILD_DIR ?= build
SAN_BUILD_DIR ?= build-sanitize
TSAN_BUILD_DIR ?= build-thread
FUZZ_BUILD_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
# Inputs per harness at the most; whichever bound comes first ends a harness.
FUZZ_RUNS ?= 5000000
# CI builds treat every compiler warning as an error.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
CMAKE_FLAGS = -G Ninja -DVELLUMARK_WERROR=$(WERROR)

# Full malloc stacks let the suppressions name the third-party frame they
# excuse (tests/lsan.supp); everything else that leaks fails the pass.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Any data race or lock-order report fails its test. The window is left out:
# Debian's Qt is not built for ThreadSanitizer, which therefore cannot see
# Qt's own locks (futexes) and takes every hand-off between Qt's threads
# (its test watchdog, its image-scaling pool, posted events) for a race. The
# threads are the engine's, whose tests drive them through fake options and
# host.
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

.PHONY: deps configure build run test test-sanitize test-thread fuzz bench package screenshot check-style format tidy clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program; the tests and benchmarks wait for `make test`. Without a
# display it says so before anything is installed or built.
run:
	@bash scripts/run.sh --check-display
	@$(MAKE) --no-print-directory configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Vellumark
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DVELLUMARK_SANITIZE=ON
	cmake --build $(SAN_BUILD_DIR) -j $(JOBS)
	cd $(SAN_BUILD_DIR) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

test-thread: deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_THREAD_SANITIZE=ON -DVELLUMARK_BUILD_UI=OFF
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	cd $(TSAN_BUILD_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_FUZZ=ON -DVELLUMARK_BUILD_UI=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target codec_fuzzer settings_fuzzer tags_fuzzer metadata_fuzzer photos_fuzzer make_seeds
	bash fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_RUNS)

bench: build
	@bash scripts/install-deps.sh --bench
	bash bench/run.sh $(BUILD_DIR)

# The Debian package from the install rules: $(BUILD_DIR)/vellumark_<version>_amd64.deb
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Vellumark desktop_files package_files
	cd $(BUILD_DIR) && cpack -G DEB

screenshot: configure
	@bash scripts/install-deps.sh photos
	cmake --build $(BUILD_DIR) -j $(JOBS) --target Vellumark
	bash scripts/screenshot.sh $(BUILD_DIR)

# The layout of every C++ file (.clang-format) and the naming and readability
# checks on the files recent commits touched (.clang-tidy).
check-style: build
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
	bash scripts/tidy.sh $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: build
	bash scripts/tidy.sh $(BUILD_DIR) --all

clean:
	rm -rf $(BUILD_DIR) $(SAN_BUILD_DIR) $(TSAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
