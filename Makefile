# Two entry points: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test bench clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/nodeapp

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	cmake --build $(BUILD) -j $(JOBS) --target nodeapp_bench
	./$(BUILD)/nodeapp_bench ./$(BUILD)/nodeapp

clean:
	rm -rf $(BUILD)
