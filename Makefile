# Front door: `make run` starts the editor on the sample map, `make test`
# runs every test. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE ?= 0

ifeq ($(SANITIZE),1)
  BUILD := build-sanitize
  CMAKE_FLAGS += -DVURN_SANITIZE=ON
endif

.PHONY: all deps build test run bench fuzz clean

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The editor in a scratch folder that gets the sample map when it has none.
run: build
	mkdir -p $(BUILD)/run
	[ -f $(BUILD)/run/map.txt ] || cp examples/map.txt $(BUILD)/run/map.txt
	cd $(BUILD)/run && ../vurnmap

clean:
	rm -rf build build-sanitize build-fuzz
