# Two entry points: `make play` and `make test`. Both install what is missing, configure and build.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: play test deps configure build bench install clean

# Only the game, without make's progress and directory lines (warnings and errors still show).
play: configure
	@bash -c 'set -o pipefail; cmake --build $(BUILD_DIR) --target floodtower -j $(JOBS) -- --no-print-directory 2>&1 \
	  | { grep -v -E "^\[ *[0-9]+%\] (Building|Linking|Built target)|^Consolidate compiler generated dependencies" || true; }'
	./$(BUILD_DIR)/floodtower

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.05; done

# Optional: the game, its assets, desktop entry, icons, AppStream data and manual page under
# $(PREFIX) (staged under $(DESTDIR) when given).
install: configure
	@cmake --build $(BUILD_DIR) --target floodtower floodtower-dist -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD_DIR)
