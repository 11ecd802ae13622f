# qv32: `make run` builds and starts the program, `make test` builds and runs every test,
# `make bench` runs the benchmarks. Each first installs what is missing (scripts/install-deps.sh).

BUILD      ?= build
SAN_BUILD  ?= build-san
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
ifeq ($(CI),true)
  CMAKE_ARGS += -DQV32_WERROR=ON
endif

.PHONY: all deps build run test test-main test-san bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --parallel $(JOBS)

run: build
	./$(BUILD)/qv32

test: build
	$(MAKE) --no-print-directory test-main test-san

test-main:
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS) --timeout 600

# The Qt-free layers once more under AddressSanitizer and UndefinedBehaviorSanitizer: the file
# readers and the number code must survive hostile input without reading past a buffer.
test-san: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV32_SANITIZE=address,undefined \
	      -DQV32_BUILD_GUI=OFF -DQV32_BUILD_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) --parallel $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure --parallel $(JOBS) --timeout 900 --label-exclude slow

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
