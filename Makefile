# Front door: `make run` starts the editor on the sample map, `make test`
# runs every test. Both install what is missing first, each only what it
# needs (scripts/install-deps run / test). `make install` puts the editor
# under PREFIX (inside DESTDIR when given); `make uninstall` takes away what
# that put there. `make deb` builds the Debian package into BUILD/deb/.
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
WINDOWS_BUILD ?= build-windows
WEB_PORT ?= 8000

.PHONY: all deps build test run install-build install uninstall deb bench fuzz clean format format-check \
  web web-serve windows windows-zip test-windows

all: build

# A build folder configured first by `make run` or `make deb` leaves out the
# tests, which need more packages; `make build` and `make test` bring them in.
FIRST_WITHOUT_TESTS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF)

deps:
	@./scripts/install-deps test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The browser tests build the page in the build folder themselves (the
# sanitizer build leaves them out). The suite checks the Debian package
# too; it is built here first, so that ctest finds it ready (a test builds it
# as well when ctest runs alone).
test: build
ifneq ($(SANITIZE),1)
	@./scripts/install-deps web
endif
	cmake --build $(BUILD) --target deb
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows programs, cross-built with MinGW-w64 into $(WINDOWS_BUILD):
# vurnmap.exe, vurnmap-lint.exe, vurnmap-render.exe, statically linked.
# windows-zip packs them for Windows users; test-windows runs the Windows
# tests under Wine (make test runs them with the rest).
windows:
	@./scripts/install-deps windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-zip: windows
	cmake --build $(WINDOWS_BUILD) --target windows-zip

test-windows: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^Wine'

# The editor as a web page: the site to host, and only it, in $(WEB_BUILD)/site,
# a static folder that any web server can serve.
web:
	@./scripts/install-deps web
	JOBS=$(JOBS) ./scripts/build-web $(abspath $(WEB_BUILD))

web-serve: web
	@echo "The editor: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(WEB_PORT)

# The editor in the scratch folder run/ (kept by git ignore and by `make
# clean`, so levels saved there stay), which gets the sample map when it has
# none. Only the editor is built.
run:
	@./scripts/install-deps run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(FIRST_WITHOUT_TESTS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target vurnmap
	mkdir -p run
	[ -f run/map.txt ] || cp examples/map.txt run/map.txt
	cd run && $(abspath $(BUILD))/vurnmap

# The editor alone, without the tests and what they need, in a build folder
# of its own, installed under PREFIX with the list of what went where (see
# cmake/InstallToPrefix.cmake). `sudo make install` builds as the owner of
# the source tree, so that no folder of root's is left in it; only the copy
# into PREFIX runs as root.
AS_OWNER = $(shell [ "$$(id -u)" = 0 ] && owner=$$(stat -c %U .) && [ "$$owner" != root ] && \
  echo "runuser -u $$owner --")

install-build:
	@./scripts/install-deps run
	$(AS_OWNER) cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	$(AS_OWNER) cmake --build $(INSTALL_BUILD) -j $(JOBS)
	$(AS_OWNER) touch $(INSTALL_BUILD)/install_manifest.txt

install: install-build
	DESTDIR="$(DESTDIR)" cmake -DBUILD=$(INSTALL_BUILD) -DPREFIX=$(PREFIX) -P cmake/InstallToPrefix.cmake

# Needs no build folder: the list is under the prefix.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

# The Debian package of the editor and its tools, built by debhelper in a
# copy of the sources (scripts/build-deb): BUILD/deb/vurnmap_VERSION_ARCH.deb.
deb:
	@./scripts/install-deps deb
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(FIRST_WITHOUT_TESTS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target deb

# Speed, memory and system-call figures against their goals, as one table,
# with the page in headless Chromium and the Windows editor under Wine
# (Release build in build-bench; the window parts run on a private Xvfb).
bench: web windows
	@./scripts/install-deps test
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS) --target vurnmap vurn_bench vurn_bench_sdl \
	  vurn_bench_present vurn_bare_window vurn_window_probe vurnmap-lint vurnmap-render
	bench/run-all build-bench

# The fuzz targets under libFuzzer, ASan and UBSan, FUZZ_RUNS inputs each.
fuzz:
	@./scripts/install-deps run clang libclang-rt-14-dev llvm-14
	cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz

# The sources follow .clang-format: `make format` rewrites them, and CI runs
# `make format-check`, which fails on any difference.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	@./scripts/install-deps test
	clang-format -i $(FORMAT_FILES)

format-check:
	@./scripts/install-deps test
	clang-format --dry-run -Werror $(FORMAT_FILES)

clean:
	rm -rf build build-sanitize build-fuzz build-install build-bench build-None build-Debug \
	  $(WEB_BUILD) $(WINDOWS_BUILD)
