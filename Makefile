# The two set-up commands: `make run` and `make test` (see README.md).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build run test unit asan fuzz bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/drovanix-quarven

# Every test: the unit and headless GUI tests, the tests of the real window under Xvfb,
# the same unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# a short run of each fuzzer, and one quick pass of the benchmarks.
test: deps unit asan fuzz bench

unit: build
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 300

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVEN_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS) --target unit_tests
	@set -e; for t in build-asan/tests/*_tests; do \
	  echo "$$t (ASan + UBSan)"; \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    "$$t" --gtest_brief=1; \
	done

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEN_FUZZ=ON -DQUARVEN_BENCH=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@set -e; for f in build-fuzz/fuzz/*_fuzz; do \
	  [ -x "$$f" ] || continue; echo "fuzzing $$f"; \
	  "$$f" -max_total_time=20 -print_final_stats=0 -detect_leaks=1 2>&1 | tail -n 2; \
	done

bench: build
	@if [ -x build/bench/quarven_bench ]; then ./build/bench/quarven_bench --benchmark_min_time=0.05; fi

clean:
	rm -rf build build-asan build-fuzz
