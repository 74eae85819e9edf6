#!/usr/bin/env bash
# The install as a packager and a user meet it: `cmake --install` of the build tree into an empty
# prefix, then
#   1. every program in bin/, answering --help;
#   2. a manual page for each in share/man/man1 that groff formats without a warning, whose NAME
#      line the manual's index reads, which names every option of the program's --help, and whose
#      every long option is one of them;
#   3. the desktop entry, valid, starting an installed program with the installed icon;
#   4. the software-centre entry (share/metainfo), valid, naming the installed desktop entry,
#      programs, a screenshot and the licence;
#   5. the icon in every size the icon resource holds, and no other, each the resource's picture;
#   6. the README and the licence in share/doc/tavrelle;
#   7. the xscreensaver entry: the program where xscreensaver runs its programs, a relative link
#      to bin/tavrelle that still leads there after the prefix moved, and a well-formed hack
#      configuration naming the program and the options its --help lists.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PROGRAM...   Exit 0 pass, 1 fail, 77 skipped (a
# checking tool is missing: tools/setup-debian.sh test installs them).
set -u

build=${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR PROGRAM...}
source=${2:?usage: install_test.sh BUILD_DIR SOURCE_DIR PROGRAM...}
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "FAIL: no programs named"; exit 1; }

for tool in cmake groff lexgrog desktop-file-validate appstreamcli identify compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/tavrelle-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi

# --- 1 and 2: the programs and their manual pages

# The options a help text lists: -x and --long-name words at the start of a word.
options_of() { grep -oE '(^|[[:space:][,(])--?[A-Za-z][A-Za-z0-9-]*' "$1" | sed -E 's/^[[:space:][,(]//' | sort -u; }
# Whether FILE holds OPTION as a whole word (not as the start of a longer option).
names_option() { grep -qE -- "(^|[^A-Za-z0-9-])$2(\$|[^A-Za-z0-9-])" "$1"; }

for program in "${programs[@]}"; do
  binary=$prefix/bin/$program
  page=$prefix/share/man/man1/$program.1
  if [ ! -x "$binary" ]; then fail "$program is not installed in bin/"; continue; fi
  if ! env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --help >"$work/$program.help" 2>"$work/$program.help-err"; then
    fail "$program --help failed: $(cat "$work/$program.help-err")"
    continue
  fi
  if [ ! -f "$page" ]; then fail "no manual page $page"; continue; fi

  groff -man -ww -z -Tutf8 "$page" 2>"$work/$program.lint"
  [ -s "$work/$program.lint" ] && fail "$program.1: groff warns: $(cat "$work/$program.lint")"
  lexgrog "$page" >"$work/$program.whatis" 2>&1 || fail "$program.1: the index cannot read its NAME line"
  grep -q "\"$program - " "$work/$program.whatis" || fail "$program.1: NAME is not '$program - ...': $(cat "$work/$program.whatis")"

  # The page as a reader sees it: plain text, wide, without hyphenation.
  groff -man -Tascii -P-cbou -rHY=0 -rLL=250n "$page" 2>/dev/null >"$work/$program.page"
  options_of "$work/$program.help" >"$work/$program.help-options"
  [ -s "$work/$program.help-options" ] || fail "$program --help lists no options"
  while read -r option; do
    names_option "$work/$program.page" "$option" || fail "$program.1 does not describe $option (listed by --help)"
  done <"$work/$program.help-options"
  # Every long option the page names for this program is one --help lists.
  while read -r option; do
    grep -qxF -- "$option" "$work/$program.help-options" || fail "$program.1 names $option, which --help does not list"
  done < <(options_of "$work/$program.page" | grep -- '^--')
done

# --- 3: the desktop entry
desktop=$prefix/share/applications/tavrelle.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop entry: $(cat "$work/desktop.log")"
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_program" ] || fail "desktop entry starts '$exec_program', which is not installed"
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  ls "$prefix"/share/icons/hicolor/*/apps/"$icon_name".png >/dev/null 2>&1 ||
    fail "desktop entry names icon '$icon_name', which is not installed"
else
  fail "no desktop entry at $desktop"
fi

# --- 4: the software-centre entry
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)
if [ "$(printf '%s\n' "$metainfo" | grep -c .)" -ne 1 ]; then
  fail "expected one metainfo file in share/metainfo, found: ${metainfo:-none}"
else
  appstreamcli validate --no-net --strict "$metainfo" >"$work/metainfo.log" 2>&1 ||
    fail "metainfo: $(cat "$work/metainfo.log")"
  id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file $(basename "$metainfo") is not named for its id $id"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$prefix/share/applications/$launchable" ] || fail "metainfo launches '$launchable', which is not installed"
  while read -r binary; do
    [ -x "$prefix/bin/$binary" ] || fail "metainfo provides '$binary', which is not installed"
  done < <(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
  grep -qE '<image[^>]*>https://[^<]+\.png</image>' "$metainfo" || fail "metainfo has no screenshot image"
  grep -q '<project_license>[^<]*MIT[^<]*</project_license>' "$metainfo" || fail "metainfo does not give the program's licence"
fi

# --- 5: the icons, one per size of the icon resource, each its picture
ico=$source/resources/tavrelle.ico
mapfile -t sizes < <(identify -format '%wx%h\n' "$ico")
[ ${#sizes[@]} -gt 0 ] || fail "cannot read the sizes of $ico"
for i in "${!sizes[@]}"; do
  size=${sizes[$i]}
  png=$prefix/share/icons/hicolor/$size/apps/tavrelle.png
  if [ ! -f "$png" ]; then fail "no $size icon at $png"; continue; fi
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG $size" ] || fail "$png is not a $size PNG: $(identify "$png")"
  differing=$(compare -metric AE "$ico[$i]" "$png" null: 2>&1)
  [ "$differing" = "0" ] || fail "the $size icon differs from the resource's picture in $differing pixels"
done
for dir in "$prefix"/share/icons/hicolor/*/; do
  size=$(basename "$dir")
  printf '%s\n' "${sizes[@]}" | grep -qxF "$size" || fail "icon size $size is installed but the resource has none"
done

# --- 6: the documents
for doc in README.md LICENSE; do
  cmp -s "$source/$doc" "$prefix/share/doc/tavrelle/$doc" || fail "share/doc/tavrelle/$doc is missing or not the source's"
done

# --- 7: the xscreensaver entry (where Debian's xscreensaver packages put theirs)
hack=$prefix/libexec/xscreensaver/tavrelle
config=$prefix/share/xscreensaver/config/tavrelle.xml
if [ ! -L "$hack" ]; then
  fail "no link to the program at $hack"
else
  case "$(readlink "$hack")" in /*) fail "$hack links to an absolute path, which a moved prefix breaks" ;; esac
  moved=$work/moved
  cp -a "$prefix" "$moved"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$moved/libexec/xscreensaver/tavrelle" --version)" = \
    "$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tavrelle" --version)" ] ||
    fail "the moved prefix's libexec/xscreensaver/tavrelle does not run its bin/tavrelle"
fi
if [ ! -f "$config" ]; then
  fail "no hack configuration at $config"
elif command -v xmllint >/dev/null 2>&1 && ! xmllint --noout "$config" 2>"$work/config.lint"; then
  fail "tavrelle.xml is not well-formed: $(cat "$work/config.lint")"
else
  grep -q '<screensaver name="tavrelle"' "$config" || fail "tavrelle.xml does not name the program tavrelle"
  while read -r option; do
    grep -qxF -- "$option" "$work/tavrelle.help-options" || fail "tavrelle.xml passes $option, which tavrelle --help does not list"
  done < <(grep -oE 'arg(-set)?="[^"]*"' "$config" | sed -E 's/^[^"]*"//; s/"$//; s/ .*//')
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
