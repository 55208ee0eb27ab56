# Shortcuts for the two README commands and a few helpers.
.PHONY: run test sanitize format clean
run:
	scripts/run
test:
	scripts/test
sanitize:
	scripts/test --sanitize
format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i
clean:
	rm -rf build
