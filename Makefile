# Two commands set everything up on a fresh Debian machine: `make run` and `make test`.
RELEASE_DIR ?= build/release
CHECK_DIR ?= build/asan
PACKAGE_DIR ?= build/package
PREFIX ?= /usr/local
WEB_DIR ?= build/web
JOBS ?= $(shell nproc)

.PHONY: run test deps release check clean package package-check install web web-page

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
	if command -v emcmake >/dev/null; then $(MAKE) web-page CONTENT_DIR=$(CHECK_DIR); fi
	ASAN_OPTIONS=detect_leaks=1 bash scripts/run-tests.sh $(CHECK_DIR) --output-on-failure -j$(JOBS)

# The Debian package, built with Debian's hardening and path-mapping flags into $(PACKAGE_DIR).
package: deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF
	cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	@ls $(PACKAGE_DIR)/quorvane_*.deb

package-check: package
	bash scripts/package-check.sh $(PACKAGE_DIR)

# `make install DESTDIR=/some/stage PREFIX=/usr` stages the installed tree.
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix $(PREFIX) --strip

# The page: the engine built for WebAssembly (emcmake, -O2) with the demo content made by the release
# build (by the test build for make test, whose browser test plays it).
web: release
	$(MAKE) web-page CONTENT_DIR=$(RELEASE_DIR)

web-page:
	emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF \
		"-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
		-DQV_WEB_CONTENT=$(abspath $(CONTENT_DIR))/bin
	cmake --build $(WEB_DIR) -j$(JOBS)

clean:
	rm -rf build
