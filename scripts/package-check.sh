#!/usr/bin/env bash
# Checks the Debian package built in PACKAGE_DIR (make package): a staged install holds no path of the
# build or the checkout, lintian finds no error, and the package installs, plays the installed demo and
# inspects an installed file from a folder outside the checkout, then purges without a trace. The
# machine's installed packages are the same afterwards as before.
#   scripts/package-check.sh PACKAGE_DIR
set -euo pipefail
pkg_dir="$(cd "$1" && pwd)"
src_dir="$(cd "$(dirname "$0")/.." && pwd)"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

debs=("$pkg_dir"/quorvane_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package-check: expected one quorvane_*.deb in $pkg_dir" >&2
  exit 1
fi
deb="${debs[0]}"
work="$(mktemp -d /tmp/quorvane-package-check.XXXXXX)"
packages_before="$work/packages-before"
dpkg-query -W -f='${Package} ${Status}\n' | grep ' installed$' | cut -d' ' -f1 | sort >"$packages_before"
if grep -qx quorvane "$packages_before"; then
  echo "package-check: quorvane is already installed; remove it first" >&2
  exit 1
fi

installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    # What apt brought in for the package goes with it.
    dpkg-query -W -f='${Package} ${Status}\n' | grep ' installed$' | cut -d' ' -f1 | sort >"$work/packages-now"
    mapfile -t added < <(comm -13 "$packages_before" "$work/packages-now")
    if [ ${#added[@]} -gt 0 ]; then
      DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq "${added[@]}" </dev/null >/dev/null || true
    fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "package-check: $*" >&2; exit 1; }

echo "== staged install (make install DESTDIR=...)"
stage="$work/stage"
DESTDIR="$stage" cmake --install "$pkg_dir" --prefix /usr --strip >/dev/null
for f in usr/bin/quorvane usr/bin/quorvane-tool usr/lib/quorvane/quorvane-tool-full \
         usr/lib/quorvane/quorvane-codecs.so usr/lib/quorvane/quorvane-media.so usr/lib/quorvane/quorvane-render.so \
         usr/lib/quorvane/quorvane-shaders.so \
         usr/share/quorvane/Data/Movie.ZKV usr/share/quorvane/Data/System/Bone.fx \
         usr/share/man/man1/quorvane.1.gz usr/share/man/man1/quorvane-tool.1.gz \
         usr/share/applications/quorvane.desktop usr/share/icons/hicolor/scalable/apps/quorvane.svg \
         usr/share/mime/packages/quorvane.xml usr/share/doc/quorvane/copyright; do
  [ -e "$stage/$f" ] || fail "the staged install lacks /$f"
done
for path in "$pkg_dir" "$src_dir"; do
  if grep -rlaF "$path" "$stage" >"$work/hits"; then
    fail "the installed files name $path: $(tr '\n' ' ' <"$work/hits")"
  fi
done

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian" || fail "lintian found errors"

echo "== apt-get install $deb"
installed=1
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$deb" </dev/null >/dev/null
dpkg-query -W -f='${Depends}\n' quorvane

echo "== the installed programs, from a folder outside the checkout"
run_dir="$work/run"
mkdir -p "$run_dir"
(
  cd "$run_dir"
  # The runs keep their settings, cache and log in the check's own folder, not in the user's home.
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
  quorvane --headless --fixed-step 16.667 --frames 60 --screenshot "$run_dir/demo.png"
  [ "$(head -c 8 demo.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG screenshot"
  # The installed demo plays as the build's own does.
  "$pkg_dir/bin/quorvane" --headless --fixed-step 16.667 --frames 60 --screenshot "$run_dir/built.png"
  cmp -s demo.png built.png || fail "the installed demo's last frame differs from the build's"
  quorvane-tool inspect /usr/share/quorvane/Data/Movie.ZKV >movie.json
  grep -q '"items"' movie.json || fail "inspect printed no movie"
  quorvane-tool inspect /usr/share/quorvane/Data/System/shadow2d.png --texels texels.png >/dev/null
  [ -s texels.png ] || fail "inspect wrote no texels"
  zcat /usr/share/man/man1/quorvane.1.gz | grep -q -- '\\-\\-headless' || fail "the manual page lacks --headless"
  if [ -d /usr/share/mime/application ]; then
    [ -e /usr/share/mime/application/x-quorvane-movie.xml ] || fail "the movie content type is not registered"
  fi
)

echo "== apt-get purge quorvane"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq quorvane </dev/null >/dev/null
dpkg-query -W -f='${Package} ${Status}\n' | grep ' installed$' | cut -d' ' -f1 | sort >"$work/packages-now"
mapfile -t added < <(comm -13 "$packages_before" "$work/packages-now")
if [ ${#added[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq "${added[@]}" </dev/null >/dev/null
fi
installed=0
left="$(find /usr /etc /var/lib/dpkg/info -path '*quorvane*' 2>/dev/null || true)"
[ -z "$left" ] || fail "left behind after the purge: $left"
[ ! -e /usr/share/mime/application/x-quorvane-movie.xml ] || fail "the content types are still registered"
dpkg-query -W -f='${Package} ${Status}\n' | grep ' installed$' | cut -d' ' -f1 | sort >"$work/packages-after"
cmp -s "$packages_before" "$work/packages-after" || fail "the installed packages changed: $(diff "$packages_before" "$work/packages-after" | tr '\n' ' ')"
echo "package-check: passed"
