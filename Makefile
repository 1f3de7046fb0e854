# Two commands set everything up on a fresh Debian machine: `make run` and `make test`.
RELEASE_DIR ?= build/release
CHECK_DIR ?= build/asan
JOBS ?= $(shell nproc)

.PHONY: run test deps release check clean

deps:
	@bash scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
	cmake --build $(RELEASE_DIR) -j$(JOBS)

run: release
	@bash scripts/play.sh $(RELEASE_DIR)/bin

check: release
	cmake -S . -B $(CHECK_DIR) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON
	cmake --build $(CHECK_DIR) -j$(JOBS)

test: check
	ASAN_OPTIONS=detect_leaks=1 bash scripts/run-tests.sh $(CHECK_DIR) --output-on-failure -j$(JOBS)

clean:
	rm -rf build
