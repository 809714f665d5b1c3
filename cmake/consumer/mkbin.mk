# make rules for mkbin and mkarr: include this file from a Makefile.
#   make NAME.BIN      the image of NAME.TLD (mkbin)
#   make NAME.ARR      the array text of NAME.BIN, or of NAME.<ext> for
#                      any extension in MKBIN_EXTENSIONS (mkarr)
#   make NAME.h        the header that declares the array NAME and
#                      NAME_size, for C and C++, and NAME.array.c, the one
#                      source that defines it; link NAME.array.o into the
#                      program. ALIGN=<n>, SECTION=<name> and
#                      NULL_TERMINATED=ON place it as the CMake functions do.
# The rules set nothing for the including Makefile's own targets. A rule
# whose program fails leaves no output behind.
MKBIN ?= mkbin
MKARR ?= mkarr
CMAKE ?= cmake
mkbin_rules_dir := $(dir $(lastword $(MAKEFILE_LIST)))
# The header's writer stands beside this file, installed or not.
MKBIN_HEADER ?= $(mkbin_rules_dir)mkbin_header.cmake
MKBIN_EXTENSIONS ?= bin dat raw png jpg jpeg gif bmp ico svg ttf otf woff woff2 wav ogg mp3 \
                    txt json xml html htm css js glsl vert frag comp spv der pem key

# mkarr names the array after its output, so it runs in the output's
# folder; a program given with a folder is found from there too.
mkbin_program = $(if $(findstring /,$(1)),$(abspath $(1)),$(1))

# mkbin reports a damaged load file on standard output but ends with
# status 0; a build must not take that for success. Its messages are
# summed up: one per byte that could not be read, then the bad record.
%.BIN: %.TLD
	@$(MKBIN) $< $@ >$@.log; status=$$?; \
	if [ $$status -ne 0 ] || [ -s $@.log ]; then \
	  errors=$$(grep -o ' -- error reading input file: ' $@.log | wc -l); \
	  echo "$<: damaged load file, mkbin status $$status" >&2; \
	  [ $$errors -eq 0 ] || echo "  $$errors bytes could not be read" >&2; \
	  sed 's/ -- error reading input file: //g; /^$$/d; s/^/  /' $@.log >&2; \
	  rm -f $@ $@.log; exit 1; \
	fi; rm -f $@.log

# The array text, and the header and defining source beside it, of a file
# with the extension $(1).
define mkbin_rules
%.ARR: %.$(1)
	cd $$(@D) && $$(call mkbin_program,$$(MKARR)) $$(abspath $$<) $$(@F) || { rm -f $$(@F); exit 1; }

%.h %.array.c: %.ARR %.$(1)
	$$(CMAKE) -DNAME=$$(*F) -DBYTES=$$(word 2,$$^) -DARRAY_TEXT=$$< -DALIGN=$$(ALIGN) \
	  -DSECTION=$$(SECTION) -DNULL_TERMINATED=$$(NULL_TERMINATED) -P $$(MKBIN_HEADER) || \
	  { rm -f $$*.h $$*.array.c; exit 1; }
endef
$(foreach extension,BIN $(MKBIN_EXTENSIONS),$(eval $(call mkbin_rules,$(extension))))

# Images and array texts are kept, though other rules make them on the way.
.PRECIOUS: %.BIN %.ARR
