# The two commands of the README: `make run` (the main job) and `make test` (every test).
# Both install the missing Debian packages first.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
# How many times `make bench` runs its programs; the table gives medians with their spread.
BENCH_RUNS ?= 1
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build programs test test-san test-tsan run bench stress fuzz clean

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLAVO_SANITIZE=ON -DORLAVO_BENCH=OFF

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLAVO_SANITIZE=thread -DORLAVO_BENCH=OFF

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, except the reliability
# rounds (many devices and programs racing on timing, run by the normal build and `make stress`):
# slowed down by the sanitizers on a busy machine, they start runners more than their minute late.
test-san: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE '^(reliability|stress)$$'

# The tests that run threads in one process, under ThreadSanitizer: only their programs are built.
test-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target orlavo_thread_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) -L '^threads$$'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-san
	$(MAKE) --no-print-directory test-tsan

# Only what the main job needs (the programs, cedevice, the help viewer, the editor): about half of
# the build steps of `make test`, which builds the tests and benchmarks as well.
programs: deps $(BUILD)/build.ninja
	@if [ ! -x $(BUILD)/bin/cedevice ]; then \
	  echo "make run: first build of the programs (about half of what make test builds;" \
	       "about 12 minutes on two cores, later builds only what changed)"; fi
	cmake --build $(BUILD) -j $(JOBS) --target orlavo_programs

run: programs
	@scripts/run-device.sh $(BUILD)

# Its own Release build, as users run the programs; GCC 12's -O3 gives false -Wrestrict warnings
# inside libstdc++'s string concatenation.
bench: deps
	@scripts/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Wno-restrict \
	  -DORLAVO_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target orlavo_programs orlavo_benchmarks
	@BENCH_RUNS=$(BENCH_RUNS) scripts/run-bench.sh $(BENCH_BUILD)

stress: build
	cd $(BUILD) && ORLAVO_STRESS_SECONDS=600 ctest --output-on-failure -L stress

fuzz: deps
	@scripts/install-deps.sh fuzz
	@scripts/run-fuzz.sh

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) build-fuzz
