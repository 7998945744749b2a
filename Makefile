# Front door: `make run` starts the editor on the sample map, `make test`
# runs every test. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?= 0

ifeq ($(SANITIZE),1)
  BUILD := build-sanitize
  CMAKE_FLAGS += -DVURN_SANITIZE=ON
endif

.PHONY: all deps build test run bench fuzz clean format format-check

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The editor in the scratch folder run/ (kept by git ignore and by `make
# clean`, so levels saved there stay), which gets the sample map when it has none.
run: build
	mkdir -p run
	[ -f run/map.txt ] || cp examples/map.txt run/map.txt
	cd run && $(abspath $(BUILD))/vurnmap

# Speed, memory and system-call figures against their goals, as one table
# (Release build in build-bench; the window parts run on a private Xvfb).
bench:
	@./scripts/install-deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target vurnmap vurn_bench vurn_bench_sdl \
	  vurn_bare_window vurn_window_probe
	bench/run-all build-bench

# The fuzz targets under libFuzzer, ASan and UBSan, FUZZ_RUNS inputs each.
fuzz:
	@./scripts/install-deps clang libclang-rt-14-dev llvm-14
	cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz

# The sources follow .clang-format: `make format` rewrites them, and CI runs
# `make format-check`, which fails on any difference.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	clang-format --dry-run -Werror $(FORMAT_FILES)

clean:
	rm -rf build build-sanitize build-fuzz build-bench
