# Front door of the build. Every target first checks the machine's packages.
NPROC := $(shell nproc 2>/dev/null || echo 2)
GEN   := -G Ninja

.PHONY: all setup build test bench demo fuzz install clean

# make fuzz FUZZ_SECONDS=60 FUZZ_JOBS=1 [FUZZ_ONLY="name ..."]
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

all: build

setup:
	@scripts/setup

# The optimised program (and, for make bench, the benchmarks); no tests.
build: setup
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF
	cmake --build build/release -j $(NPROC)

# The sanitizer build of the libraries, the program and every test program,
# by clang, which builds it in half the time gcc takes; the optimised
# program stays gcc's.
test: setup
	scripts/check_layers
	cmake -S . -B build/asan $(GEN) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON
	cmake --build build/asan -j $(NPROC)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(NPROC)

# Every benchmark program repeats its cases (medians of 5 interleaved
# repetitions) and keeps its results in build/bench/results; the run ends with
# the table of the goals in bench/goals (bench/bench_table.py).
BENCH_RESULTS := build/bench/results
BENCH_FLAGS := --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true

bench: build
	@scripts/setup bench
	cmake --build build/release -j $(NPROC) --target bench
	@rm -rf $(BENCH_RESULTS); mkdir -p $(BENCH_RESULTS)
	@for b in build/release/bench_*; do echo "== $$b"; \
	  $$b $(BENCH_FLAGS) --benchmark_out=$(BENCH_RESULTS)/$$(basename $$b).json --benchmark_out_format=json || exit 1; done
	@echo "== bench/catchment_run_bench.py"; python3 bench/catchment_run_bench.py --json $(BENCH_RESULTS)/catchment_run.json
	@echo "== bench/statistics_numpy_bench.py"; env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \
	  /usr/bin/python3 bench/statistics_numpy_bench.py --json $(BENCH_RESULTS)/statistics_numpy.json
	@python3 bench/bench_table.py $(BENCH_RESULTS)

fuzz:
	@scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DQX_FUZZ=ON
	cmake --build build/fuzz -j $(NPROC) --target fuzz
	scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_ONLY)

demo: build
	@scripts/demo

# make install [PREFIX=/usr/local] [DESTDIR=staging folder]: quelix in
# PREFIX/bin, the domain catalogue in PREFIX/share/quelix.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
