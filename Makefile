# qv32: `make run` builds and starts the program, `make test` builds and runs every test,
# `make bench` runs the benchmarks, `make install` installs under PREFIX (default /usr/local).
# Each first installs what is missing (scripts/install-deps.sh).

BUILD       ?= build
SAN_BUILD   ?= build-san
TSAN_BUILD  ?= build-tsan
JOBS        ?= $(shell nproc)
PREFIX      ?= /usr/local
CMAKE_ARGS  ?=
# Warnings fail every build made through this Makefile, so `make`, `make test` and CI stay
# warning-free (a plain cmake configure leaves QV32_WERROR off for packagers); `make WERROR=OFF`
# looks past them.
WERROR      ?= ON
CMAKE_ARGS += -DQV32_WERROR=$(WERROR)
# lld links the test programs several times faster than GNU ld: four builds of them are most of
# the time `make test` spends linking.
LLD         ?= ON
CMAKE_ARGS += -DQV32_LLD=$(LLD)

.PHONY: all deps build run install test test-main test-san test-tsan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --parallel $(JOBS)

run: build
	./$(BUILD)/qv32

# The program, its help pages, a desktop entry and its icon under $(PREFIX); DESTDIR stages them.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	$(MAKE) --no-print-directory test-tsan test-san test-main

test-main:
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel $(JOBS) --timeout 600

# The sanitizer builds keep line tables, all a report needs; the rest of the debug information
# would only lengthen their compiles.
SAN_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
             -DQV32_BUILD_BENCH=OFF

# The Qt-free layers, the Qt platform layer and their tests once more, built by Clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors. The file readers and the
# number code must survive hostile input without reading past a buffer, and the platform layer
# writes into Qt's pictures by hand; a second compiler sees other warnings; and the x87 code must
# give GCC's results whichever compiler schedules it, optimised as a packager builds it. Qt is not
# instrumented, but its pictures come from malloc, which the sanitizer guards, and its classes carry
# the type information the vptr check reads. The windows stay out: they cost this build minutes.
test-san: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ $(SAN_FLAGS) -DQV32_SANITIZE=address,undefined \
	      -DQV32_BUILD_GUI=ON -DQV32_BUILD_WINDOWS=OFF $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) --parallel $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure --parallel $(JOBS) --timeout 900 --label-exclude slow

# The programs that run threads once more under ThreadSanitizer: the engine's and the renderer's
# pools, and the windows' timer threads (the animation window's periodic timer, the search view's)
# on their real threads. Only these programs are built, so the Qt layers cost one library build,
# not every test program. They run side by side, as many at once as there are jobs, each list
# longest first so that no long one is left to run alone at the end; each one's report is printed
# whole.
TSAN_TESTS     := animation_core/animation_core_test_frame_step2d engine/engine_test_threads \
                  engine/engine_test_fastblocks_fixed_threads render3d/render3d_test_relief_threads \
                  engine/engine_test_fastblocks render3d/render3d_test_quat_frac engine/engine_test_job_pool \
                  gif/gif_test_painter
TSAN_GUI_TESTS := mainwin/mainwin_test_search_view animation/animation_test_timer
# Qt is not instrumented: tests/tsan-qt.supp says what that hides and why. Any other report fails.
TSAN_GUI_OPTIONS := ignore_noninstrumented_modules=1 suppressions=$(CURDIR)/tests/tsan-qt.supp halt_on_error=1
TSAN_RUNS      := $(addprefix tsan-run/,$(TSAN_TESTS) $(TSAN_GUI_TESTS))
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja $(SAN_FLAGS) -DQV32_SANITIZE=thread -DQV32_BUILD_GUI=ON $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) --parallel $(JOBS) --target $(notdir $(TSAN_TESTS) $(TSAN_GUI_TESTS))
	@$(MAKE) --no-print-directory --output-sync=target -j$(JOBS) $(TSAN_RUNS)

.PHONY: $(TSAN_RUNS)
$(addprefix tsan-run/,$(TSAN_TESTS)):
	@echo "== $(@:tsan-run/%=%) (ThreadSanitizer)"
	@./$(TSAN_BUILD)/tests/$(@:tsan-run/%=%) --gtest_brief=1
$(addprefix tsan-run/,$(TSAN_GUI_TESTS)):
	@echo "== $(@:tsan-run/%=%) (ThreadSanitizer)"
	@QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$(TSAN_GUI_OPTIONS)" ./$(TSAN_BUILD)/tests/$(@:tsan-run/%=%) --gtest_brief=1

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
