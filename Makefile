# The two commands of the README: `make run` (the main job) and `make test` (every test).
# Both install the missing Debian packages first.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-san
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build test test-san run bench stress fuzz clean

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLAVO_SANITIZE=ON -DORLAVO_BENCH=OFF

# The core, engine and runner tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-san: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(core|engine|runner)$$'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-san

run: build
	@scripts/run-device.sh $(BUILD)

bench: deps
	@scripts/install-deps.sh bench
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DORLAVO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-bench.sh $(BUILD)

stress: build
	cd $(BUILD) && ORLAVO_STRESS_SECONDS=600 ctest --output-on-failure -L stress

fuzz: deps
	@scripts/install-deps.sh fuzz
	@scripts/run-fuzz.sh

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz
