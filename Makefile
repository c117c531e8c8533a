.PHONY: run test setup build fuzz server screenshots

# Seconds each fuzz target runs: make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60

run:
	scripts/run.sh

test:
	scripts/test.sh

# The reference game server alone, in the foreground, at the pages' server origin
server:
	scripts/game-server.sh

setup:
	scripts/setup.sh

build: setup
	scripts/build.sh

fuzz: setup
	scripts/fuzz.sh $(FUZZ_SECONDS)

# Draws the pictures of docs/screenshots again and replaces the committed ones
screenshots: setup
	scripts/screenshots.sh
