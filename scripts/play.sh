#!/usr/bin/env bash
# Plays the bundled content: in a window when there is a display, else headless with a screenshot.
set -euo pipefail
bin_dir="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin_dir/quorvane"
fi
shot="$(cd "$bin_dir/.." && pwd)/quorvane-screenshot.png"
echo "No display found: playing headless for 300 frames instead."
"$bin_dir/quorvane" --headless --fixed-step 16.667 --frames 300 --screenshot "$shot"
echo "Screenshot of the last frame: $shot"
