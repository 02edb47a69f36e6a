# Quick start: `make run` starts talverine on the bundled sample database,
# `make test` builds and runs every test. Each build first installs the
# Debian packages that are missing (tools/install-deps).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps run release test sanitize bench install package readme-picture clean

# Where `make install` puts the programs: PREFIX/bin, with the print module
# under PREFIX/lib and the manual pages and the sample under PREFIX/share.
# ~/.local needs no root; `sudo make install PREFIX=/usr/local` serves every
# user.
PREFIX ?= $(HOME)/.local

deps:
	@bash tools/install-deps

run: release
	./build/release/src/talverine examples/sample

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

test: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

install: release
	cmake --install build/release --prefix "$(PREFIX)"

# The Debian package of the release build, made in build/release as
# talverine_<version>_<architecture>.deb.
package: release
	cd build/release && cpack -G DEB

# The picture of a wall calendar's month in the README: January of the
# bundled sample's calendar on A4, rendered from the PDF by poppler
# (pdftoppm). Kept in the repository; made again when the pages change.
readme-picture: release
	PAPERSIZE=a4 ./build/release/src/talverine --format pdf --year 2027 \
		--events all-birthdays,all-marriages,deaths \
		--output build/release/sample-calendar.pdf examples/sample
	pdftoppm -png -r 80 -f 2 -l 2 -singlefile build/release/sample-calendar.pdf examples/wall-calendar

clean:
	rm -rf build
