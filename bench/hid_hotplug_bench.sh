#!/usr/bin/env bash
# The idle cost of following hot-plug in the real-device libmcHID.so with 30 HID devices listed
# (none of them ours, so none is opened): real hidapi and real libudev over a made-up sysfs of 30
# USB HID devices (keyboards and such), mounted over /sys in a mount namespace of its own, with
# and without udev (/run/udev/control, in a /run of the namespace's own). Without udev the
# library reads the device list every 200 ms, as it did everywhere before it listened to udev's
# monitor; with udev it waits on the monitor and reads the list only on a notice.
# Prints per mode and round the process's CPU share of one core and its system calls per second
# while idle, then the median of the rounds.
# libudev only takes a sysfs for one, so the idle program runs with a small preloaded shim that
# gives the made-up tree's file system type as sysfs's; its own readlink calls are left out of
# the count.
#   bench/hid_hotplug_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS] [LIBRARY]
#     BUILD_DIR defaults to build/release; SECONDS (default 10) is one measurement; ROUNDS
#     (default 3); LIBRARY (default BUILD_DIR/hid/libmcHID.so) another build of the library to
#     measure, such as one from before the change. Needs root or unprivileged user namespaces
#     (unshare), and perf (or strace).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build/release}" && pwd)
seconds=${2:-10}
rounds=${3:-3}
devices=30
library=$(realpath "${4:-$build/hid/libmcHID.so}")
idle=$build/bench/hid_hotplug_idle
# libudev checks that /sys is a sysfs; this makes the made-up one pass.
magic=$build/bench/libsysfs_magic_preload.so
[ -x "$idle" ] && [ -f "$magic" ] || { echo "no $idle or $magic: build the benchmarks first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sysfs of $devices USB HID devices, each with its hid device and hidraw node, as the kernel
# lays them out and as hidapi's enumeration walks them through libudev.
python3 - "$work/sys" "$devices" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
keyboard = bytes.fromhex("05010906a101050719e029e715002501750195088102950175088101"
                         "950675081500256505071900296581009505750105081901290591029501750391 01c0"
                         .replace(" ", ""))
def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(text)
def link(path, target):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.symlink(target, path)
for d in ("bus/usb/devices", "bus/hid/devices", "class/hidraw"):
    os.makedirs(os.path.join(root, d), exist_ok=True)
controller = "devices/pci0000:00/0000:00:14.0"
write(os.path.join(root, controller, "uevent"), "DRIVER=xhci_hcd\nPCI_CLASS=C0330\n")
for i in range(count):
    vendor, product = 0x046D, 0xC300 + i
    usb = "%s/usb1/1-%d" % (controller, i + 1)
    interface = "%s/1-%d:1.0" % (usb, i + 1)
    hid = "%s/0003:%04X:%04X.%04X" % (interface, vendor, product, i + 1)
    raw = "%s/hidraw/hidraw%d" % (hid, i)
    u = lambda p: os.path.join(root, p)
    write(u(usb + "/uevent"), "MAJOR=189\nMINOR=%d\nDEVNAME=bus/usb/001/%03d\nDEVTYPE=usb_device\n"
          "DRIVER=usb\nPRODUCT=%x/%x/110\nTYPE=0/0/0\nBUSNUM=001\nDEVNUM=%03d\n"
          % (i, i + 2, vendor, product, i + 2))
    for name, value in (("manufacturer", "Logi"), ("product", "Device %d" % i),
                        ("bcdDevice", "0110"), ("serial", "S%04d" % i),
                        ("idVendor", "%04x" % vendor), ("idProduct", "%04x" % product)):
        write(u(usb + "/" + name), value + "\n")
    link(u(usb + "/subsystem"), "../../../../../bus/usb")
    write(u(interface + "/uevent"), "DEVTYPE=usb_interface\nDRIVER=usbhid\nPRODUCT=%x/%x/110\n"
          "TYPE=0/0/0\nINTERFACE=3/1/1\n" % (vendor, product))
    write(u(interface + "/bInterfaceNumber"), "00\n")
    link(u(interface + "/subsystem"), "../../../../../../bus/usb")
    write(u(hid + "/uevent"), "DRIVER=hid-generic\nHID_ID=0003:%08X:%08X\nHID_NAME=Logi Device %d\n"
          "HID_PHYS=usb-0000:00:14.0-%d/input0\nHID_UNIQ=S%04d\nMODALIAS=hid:b0003g0001v%08Xp%08X\n"
          % (vendor, product, i, i + 1, i, vendor, product))
    write(u(hid + "/report_descriptor"), keyboard, "wb")
    link(u(hid + "/subsystem"), "../../../../../../../bus/hid")
    write(u(raw + "/uevent"), "MAJOR=241\nMINOR=%d\nDEVNAME=hidraw%d\n" % (i, i))
    write(u(raw + "/dev"), "241:%d\n" % i)
    link(u(raw + "/subsystem"), "../../../../../../../../../class/hidraw")
    link(u(raw + "/device"), "../../../" + os.path.basename(hid))
    link(u("class/hidraw/hidraw%d" % i), "../../" + raw)
PY

if command -v perf >/dev/null && perf stat -e raw_syscalls:sys_enter -- true >/dev/null 2>&1; then
  counter=perf
elif command -v strace >/dev/null; then
  counter=strace
else
  echo "neither perf nor strace can count system calls here" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then unshare=(unshare -m); else unshare=(unshare -rm); fi

# Starts the idle program in a namespace with the made-up sysfs, /run/udev/control present or
# not; prints "cpu_share syscalls_per_second".
measure() {
  local mode=$1 out=$work/out.$1
  rm -f "$out"
  "${unshare[@]}" sh -c '
    mount --make-rprivate / && mount --bind "$1" /sys && mount -t tmpfs tmpfs /run || exit 1
    if [ "$2" = udev ]; then mkdir /run/udev && : >/run/udev/control; fi
    LD_PRELOAD=$6 exec "$3" "$4" "$5"' sh "$work/sys" "$mode" "$idle" "$library" "$((seconds + 1))" \
    "$magic" >"$out" &
  local runner=$!
  local pid=
  for _ in $(seq 200); do
    pid=$(sed -n 's/^idle //p' "$out" 2>/dev/null || true)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || { echo "the idle program did not start" >&2; cat "$out" >&2; exit 1; }
  local listed
  listed=$(sed -n 's/^devices //p' "$out")
  [ "$listed" -eq "$devices" ] || { echo "listed $listed devices, not $devices" >&2; exit 1; }
  local calls
  if [ "$counter" = perf ]; then
    calls=$(perf stat -x, -e raw_syscalls:sys_enter,syscalls:sys_enter_readlink -p "$pid" \
              -- sleep "$seconds" 2>&1 >/dev/null |
            awk -F, '/raw_syscalls/ {all = $1} /sys_enter_readlink/ {shim = $1} END {print all - shim}')
  else
    timeout -s INT "$seconds" strace -f -c -p "$pid" -o "$work/strace" 2>/dev/null || true
    calls=$(awk '$NF == "readlink" {shim = $4} /^100.00/ {all = $4} END {print all - shim}' \
            "$work/strace")
  fi
  wait "$runner"
  awk -v calls="$calls" -v s="$seconds" '/^cpu / {printf "%.3f %.0f\n", 100 * $2 / $4, calls / s}' "$out"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "hot-plug detection while idle, $devices HID devices listed, ${seconds} s per run ($counter counts the calls)"
echo "library: $library"
for mode in poll udev; do
  : >"$work/cpu.$mode"
  : >"$work/calls.$mode"
  for round in $(seq "$rounds"); do
    read -r cpu calls < <(measure "$mode")
    printf "  %-4s round %d: %6.3f %% of one core, %6s system calls/s\n" "$mode" "$round" "$cpu" "$calls"
    echo "$cpu" >>"$work/cpu.$mode"
    echo "$calls" >>"$work/calls.$mode"
  done
done
for mode in poll udev; do
  label=$([ "$mode" = poll ] && echo "without udev (200 ms poll)" || echo "with udev (monitor)")
  printf "%-28s median %6.3f %% of one core (min %s, max %s), %s system calls/s (min %s, max %s)\n" \
    "$label" "$(median <"$work/cpu.$mode")" "$(sort -g "$work/cpu.$mode" | head -1)" \
    "$(sort -g "$work/cpu.$mode" | tail -1)" "$(median <"$work/calls.$mode")" \
    "$(sort -g "$work/calls.$mode" | head -1)" "$(sort -g "$work/calls.$mode" | tail -1)"
done
