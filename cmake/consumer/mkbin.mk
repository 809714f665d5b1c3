# make rules for mkbin, mkarr and mkhdr: include this file from a Makefile.
#   make NAME.BIN      the image of NAME.TLD (mkbin)
#   make NAME.ARR      the array text of NAME.BIN, or of NAME.<ext> for
#                      any extension in MKBIN_EXTENSIONS (mkarr)
# Arrays for C and C++, with the names, include lines and bytes of the
# CMake functions: name the files before the include,
#   MKBIN_ARRAYS = logo.png fonts/8x16.psf   # arrays logo_png, _8x16_psf
#   MKBIN_IMAGES = prog.TLD                  # mkbin, then the array prog
#   ARRAY_NAME.plus~.txt = plus_txt          # a name of its own for an array
# and link $(MKBIN_OBJECTS) into the program; its sources include
# "mkbin/NAME.h" with $(MKBIN_CPPFLAGS) and depend on $(MKBIN_HEADERS).
# Everything is written under $(MKBIN_OUT), so that no header of an array
# shadows a system header. ALIGN=<n>, SECTION=<name> and
# NULL_TERMINATED=ON (or ALIGN.NAME and so on, for the array NAME alone)
# place the arrays as the CMake functions do. An index of every file of a
# folder, found by name (mkbin/NAME.h, as CMake's mkbin_add_index):
#   MKBIN_INDEXES = assets                   # the files below assets/
#   FOLDER.assets = data/assets              # another folder
#   GLOB.assets = *.png *.frag               # the files it takes
#   EXCLUDE.assets = .git *.tmp              # the files and folders it leaves
#   BASE.assets = data                       # names below data/ (default .)
#   REQUIRE_MATCH.assets = ON                # each GLOB must take a file
# ALIGN, SECTION and NULL_TERMINATED place its arrays. New settings make
# again what they change. The rules set nothing for
# the including Makefile's own targets. A rule whose program fails leaves
# no output behind.
mkbin_rules_dir := $(dir $(lastword $(MAKEFILE_LIST)))
# make splits a path at its blanks: rules in such a folder can't find the
# shipped headers or the programs beside them.
ifeq ($(wildcard $(lastword $(MAKEFILE_LIST))),)
$(error mkbin: these rules stand in a folder whose path holds a blank, which make splits: install them (or copy mkbin.mk and the include folder) under a path without one)
endif
# The including Makefile's first target stays its default goal.
mkbin_default_goal := $(.DEFAULT_GOAL)
# The programs installed with these rules (<prefix>/bin), else those on
# the PATH.
mkbin_installed = $(firstword $(wildcard $(mkbin_rules_dir)../../bin/$(1)) $(1))
MKBIN ?= $(call mkbin_installed,mkbin)
MKARR ?= $(call mkbin_installed,mkarr)
MKHDR ?= $(call mkbin_installed,mkhdr)
MKBIN_OUT ?= mkbin.out
# The shipped headers, from this file's folder in the source tree
# (cmake/consumer) and installed (share/mkbin) alike.
mkbin_include_dir := $(abspath $(mkbin_rules_dir)../../include)
MKBIN_CPPFLAGS = -I$(MKBIN_OUT)/include -I$(mkbin_include_dir)
MKBIN_EXTENSIONS ?= bin dat raw png jpg jpeg gif bmp ico svg ttf otf woff woff2 wav ogg mp3 \
                    txt json xml html htm css js glsl vert frag comp spv der pem key

# mkarr names the array after its output, so it runs in the output's
# folder; a program given with a folder is found from there too, and so
# is a file, in a folder whose path may hold blanks.
mkbin_program = $(if $(findstring /,$(1)),$(abspath $(1)),$(1))
mkbin_path = "$(if $(filter /%,$(1)),$(1),$(CURDIR)/$(1))"

# A file's name made a C identifier, as CMake's string(MAKE_C_IDENTIFIER).
mkbin_punctuation := . - + ~ @ = , ! ^ & ' ( ) [ ] { }
mkbin_underscores = $(if $(2),$(call mkbin_underscores,$(subst $(firstword $(2)),_,$(1)),$(wordlist 2,99,$(2))),$(1))
mkbin_identifier = $(if $(filter 0% 1% 2% 3% 4% 5% 6% 7% 8% 9%,$(1)),_)$(1)
# ARRAY_NAME.<file> gives the array of <file> a name of its own, as
# ARRAY_NAME does in the CMake functions.
mkbin_array_name = $(or $(ARRAY_NAME.$(1)),$(call mkbin_identifier,$(call mkbin_underscores,$(notdir $(1)),$(mkbin_punctuation))))
mkbin_image_name = $(basename $(notdir $(1)))

# mkbin reports a damaged load file on standard output but ends with
# status 0; a build must not take that for success. Its messages are
# summed up: one per byte that could not be read, then the bad record.
define mkbin_image_recipe
	@$(MKBIN) $(call mkbin_path,$<) $(call mkbin_path,$@) >"$@.log"; status=$$?; \
	if [ $$status -ne 0 ] || [ -s "$@.log" ]; then \
	  errors=$$(grep -o ' -- error reading input file: ' "$@.log" | wc -l); \
	  echo "$<: damaged load file, mkbin status $$status" >&2; \
	  [ $$errors -eq 0 ] || echo "  $$errors bytes could not be read" >&2; \
	  sed 's/ -- error reading input file: //g; /^$$/d; s/^/  /' "$@.log" >&2; \
	  rm -f "$@" "$@.log"; exit 1; \
	fi; rm -f "$@.log"
endef

%.BIN: %.TLD
	$(mkbin_image_recipe)

# The array text of a file with the extension $(1), beside it.
define mkbin_text_rules
%.ARR: %.$(1)
	cd "$$(@D)" && $$(call mkbin_program,$$(MKARR)) $$(call mkbin_path,$$<) $$(@F) || { rm -f "$$@"; exit 1; }
endef
$(foreach extension,BIN $(MKBIN_EXTENSIONS),$(eval $(call mkbin_text_rules,$(extension))))

mkbin_option = $(or $($(1).$(2)),$($(1)))
mkbin_flag = $(if $(filter ON on 1 YES yes TRUE true,$(call mkbin_option,$(1),$(2))),$(3))

# The settings a target was made with stand in a file of their own, which
# changes only when they do (in the Makefile or on the command line): the
# target hangs on it, so new settings make it again. The file is compared
# and written by make itself, with no shell, at every run.
mkbin_same = $(and $(findstring x$(1)x,x$(2)x),$(findstring x$(2)x,x$(1)x))
mkbin_keep = $(if $(call mkbin_same,$(2),$(file <$(1))),,$(shell mkdir -p $(dir $(1)))$(file >$(1),$(2)))
.PHONY: mkbin_settings_changed
mkbin_settings_changed: ;

# mkhdr's options for the array $(2) of the file $(1), its bytes in $(3).
mkbin_array_options = --items $(MKBIN_OUT)/$(2).ARR --from $(1) \
  $(if $(call mkbin_option,ALIGN,$(2)),--align $(call mkbin_option,ALIGN,$(2))) \
  $(if $(call mkbin_option,SECTION,$(2)),--section $(call mkbin_option,SECTION,$(2))) \
  $(call mkbin_flag,NULL_TERMINATED,$(2),--null-terminated) \
  -- $(2) $(3) $(MKBIN_OUT)/include/mkbin/$(2).h $(MKBIN_OUT)/$(2).array.c

# The array $(2) of the file $(1) (its bytes in $(3)): its text, header,
# defining source and object under $(MKBIN_OUT).
# mkarr gives a name without an extension its default .BIN: such a file is
# read through a link of a name that has one.
mkbin_text_link = $(if $(suffix $(notdir $(1))),,ln -sf $(call mkbin_path,$(1)) $(2).input.BIN && )
mkbin_text_input = $(if $(suffix $(notdir $(1))),$(call mkbin_path,$(1)),$(2).input.BIN)
define mkbin_array_rules
$(MKBIN_OUT)/$(2).ARR: $(3)
	@mkdir -p $(MKBIN_OUT)
	cd $(MKBIN_OUT) && $$(call mkbin_text_link,$$<,$(2))$$(call mkbin_program,$$(MKARR)) \
	  $$(call mkbin_text_input,$$<,$(2)) $(2).ARR || { rm -f "$$@"; exit 1; }

$(MKBIN_OUT)/$(2).settings: mkbin_settings_changed
	$$(call mkbin_keep,$$@,$$(call mkbin_array_options,$(1),$(2),$(3)))

# mkhdr writes both, and each only where its text changes; the time it
# last ran stands in a file of its own.
$(MKBIN_OUT)/$(2).array.c $(MKBIN_OUT)/include/mkbin/$(2).h: $(MKBIN_OUT)/$(2).made ;
$(MKBIN_OUT)/$(2).made: $(MKBIN_OUT)/$(2).ARR $(3) $(MKBIN_OUT)/$(2).settings
	$$(MKHDR) $$(call mkbin_array_options,$(1),$(2),$(3)) && touch $$@

$(MKBIN_OUT)/$(2).array.o: $(MKBIN_OUT)/$(2).array.c $(MKBIN_OUT)/include/mkbin/$(2).h
	$$(CC) $$(MKBIN_CPPFLAGS) $$(CPPFLAGS) $$(CFLAGS) -c -o $$@ $$<

MKBIN_HEADERS += $(MKBIN_OUT)/include/mkbin/$(2).h
MKBIN_OBJECTS += $(MKBIN_OUT)/$(2).array.o
endef
$(foreach file,$(MKBIN_ARRAYS),$(eval $(call mkbin_array_rules,$(file),$(call mkbin_array_name,$(file)),$(file))))

define mkbin_image_rules
$(MKBIN_OUT)/$(2).BIN: $(1)
	@mkdir -p $(MKBIN_OUT)
	$$(mkbin_image_recipe)
$(call mkbin_array_rules,$(1),$(2),$(MKBIN_OUT)/$(2).BIN)
endef
$(foreach file,$(MKBIN_IMAGES),$(eval $(call mkbin_image_rules,$(file),$(call mkbin_image_name,$(file)))))

# The index $(1) of every file below FOLDER.$(1) (default: the folder
# $(1)), found by name: its header, the one source that defines its arrays
# and entries, and the rule of what it was made of, which mkhdr writes at
# every run and make takes for the time the index was last made. A file
# added or removed changes its folder's time, so the index is made again.
# mkhdr's options for the index $(1).
mkbin_index_options = --folder --make-depfile $(MKBIN_OUT)/$(1).index.d \
  $(if $(BASE.$(1)),--base "$(BASE.$(1))") \
  $(foreach pattern,$(call mkbin_option,GLOB,$(1)),--glob '$(pattern)') \
  $(foreach pattern,$(call mkbin_option,EXCLUDE,$(1)),--exclude '$(pattern)') \
  $(call mkbin_flag,REQUIRE_MATCH,$(1),--require-match) \
  $(if $(call mkbin_option,ALIGN,$(1)),--align $(call mkbin_option,ALIGN,$(1))) \
  $(if $(call mkbin_option,SECTION,$(1)),--section $(call mkbin_option,SECTION,$(1))) \
  $(call mkbin_flag,NULL_TERMINATED,$(1),--null-terminated) \
  -- $(1) "$(or $(FOLDER.$(1)),$(1))" $(MKBIN_OUT)/include/mkbin/$(1).h $(MKBIN_OUT)/$(1).index.c
define mkbin_index_rules
$(MKBIN_OUT)/$(1).index.c $(MKBIN_OUT)/include/mkbin/$(1).h: $(MKBIN_OUT)/$(1).index.d ;
$(MKBIN_OUT)/$(1).index.settings: mkbin_settings_changed
	$$(call mkbin_keep,$$@,$$(call mkbin_index_options,$(1)))
$(MKBIN_OUT)/$(1).index.d: $(MKBIN_OUT)/$(1).index.settings
	$$(MKHDR) $$(call mkbin_index_options,$(1))

$(MKBIN_OUT)/$(1).index.o: $(MKBIN_OUT)/$(1).index.c $(MKBIN_OUT)/include/mkbin/$(1).h
	$$(CC) $$(MKBIN_CPPFLAGS) $$(CPPFLAGS) $$(CFLAGS) -c -o $$@ $$<

-include $$(wildcard $(MKBIN_OUT)/$(1).index.d)
MKBIN_HEADERS += $(MKBIN_OUT)/include/mkbin/$(1).h
MKBIN_OBJECTS += $(MKBIN_OUT)/$(1).index.o
endef
$(foreach index,$(MKBIN_INDEXES),$(eval $(call mkbin_index_rules,$(index))))

# Images and array texts are kept, though other rules make them on the way.
.PRECIOUS: %.BIN %.ARR
.DEFAULT_GOAL := $(mkbin_default_goal)
