# Front door: `make run` starts the editor on the sample map, `make test`
# runs every test. Both install what is missing first. `make install` puts
# the editor under PREFIX (inside DESTDIR when given); `make uninstall`
# takes away what that put there.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?= 0
PREFIX ?= /usr/local
DESTDIR ?=
INSTALL_BUILD ?= build-install

ifeq ($(SANITIZE),1)
  BUILD := build-sanitize
  CMAKE_FLAGS += -DVURN_SANITIZE=ON
  export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp
endif

WEB_BUILD ?= build-web
WEB_PORT ?= 8000

.PHONY: all deps build test run install uninstall bench fuzz clean format format-check web web-serve

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The browser tests load the page from $(WEB_BUILD), so it is built first
# (the sanitizer build leaves them out).
ifeq ($(SANITIZE),1)
test: build
else
test: build web
endif
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The editor as a web page: a static folder that any web server can serve.
web: deps
	JOBS=$(JOBS) ./scripts/build-web $(abspath $(WEB_BUILD))

web-serve: web
	@echo "The editor: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD) $(WEB_PORT)

# The editor in the scratch folder run/ (kept by git ignore and by `make
# clean`, so levels saved there stay), which gets the sample map when it has
# none. Only the editor is built.
run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vurnmap
	mkdir -p run
	[ -f run/map.txt ] || cp examples/map.txt run/map.txt
	cd run && $(abspath $(BUILD))/vurnmap

# The editor alone, without the tests and what they need, in a build folder
# of its own.
install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(INSTALL_BUILD)/install_manifest.txt \
	  -P cmake/Uninstall.cmake

# Speed, memory and system-call figures against their goals, as one table,
# with the page in headless Chromium
# (Release build in build-bench; the window parts run on a private Xvfb).
bench: web
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target vurnmap vurn_bench vurn_bench_sdl \
	  vurn_bench_present vurn_bare_window vurn_window_probe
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
	rm -rf build build-sanitize build-fuzz build-install build-bench build-None build-Debug \
	  $(WEB_BUILD)
