#!/usr/bin/env bash
# Plays the bundled content: the demo movie, then the normal-map showcases (a script program, since only
# a script chooses those shading types). In a window when there is a display, else headless with screenshots.
set -euo pipefail
bin_dir="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin_dir/quorvane"
  echo "Next: the normal-map showcases (close the window or press Escape to end)."
  exec "$bin_dir/quorvane" --data "$bin_dir/ShowcaseDemo"
fi
out="$(cd "$bin_dir/.." && pwd)"
echo "No display found: playing headless for 300 frames instead."
"$bin_dir/quorvane" --headless --fixed-step 16.667 --frames 300 --screenshot "$out/quorvane-screenshot.png"
echo "Screenshot of the last frame: $out/quorvane-screenshot.png"
"$bin_dir/quorvane" --data "$bin_dir/ShowcaseDemo" --headless --fixed-step 16.667 --frames 300 \
  --screenshot "$out/quorvane-showcase.png"
echo "Screenshot of the normal-map showcase: $out/quorvane-showcase.png"
