#!/usr/bin/env bash
# Boots Debian's own kernel in QEMU, with this machine's root filesystem shared read-only, and
# runs tests inside, where the ALSA sequencer, virtual raw MIDI devices (snd-virmidi) and USB
# serial adapters (ftdi_sio) are the kernel's real code. Programs come from the build tree of the
# host; nothing is built inside. The simulated board behind the first adapter logs to
# serial-board.log in the run's results folder (build/default/vm/run.*, kept with VM_KEEP=1).
# The browser tests run the site of the host's web build (build/web/site, made by the web preset)
# in the VM's Chromium; without that folder they skip, saying so.
#   bash scripts/vm-test.sh                     the VM suite: the tests labelled "vm" of
#                                               build/default; prints "N passed, M failed"
#   bash scripts/vm-test.sh -R alsa_adapter     the same with a ctest selection
#   bash scripts/vm-test.sh -- aconnect -l      one command inside; its output and status
# Environment: VM_BUILD_DIR (default build/default), VM_TIME_LIMIT (seconds for the whole VM,
# default 1200, 1800 with a web build), VM_MEMORY (MB, default 1024, 2048 with a web build),
# VM_CPUS (default 2, 4 with a web build: Chromium wants them), VM_SERIAL (1: the serial
# adapters and their boards also for a command after "--"; the suite always has them), VM_KEEP,
# VM_WEB_DIR (the web build, default build/web).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
build=${VM_BUILD_DIR:-$here/build/default}
build=$(cd "$build" && pwd)
web_site=${VM_WEB_DIR:-$here/build/web}/site
if [ -s "$web_site/tonquill.js" ]; then
    web_site=$(cd "$web_site" && pwd)
    time_limit=${VM_TIME_LIMIT:-1800} memory=${VM_MEMORY:-2048} cpus=${VM_CPUS:-4}
else
    web_site=
    time_limit=${VM_TIME_LIMIT:-1200} memory=${VM_MEMORY:-1024} cpus=${VM_CPUS:-2}
fi
work=$build/vm
mkdir -p "$work"

kernel_image=$(ls /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -n 1)
[ -n "$kernel_image" ] || { echo "vm: no Debian kernel in /boot (install linux-image-amd64)"; exit 125; }
release=${kernel_image#/boot/vmlinuz-}
modules=/lib/modules/$release
[ -d "$modules" ] || { echo "vm: no modules for $release in /lib/modules"; exit 125; }

# The uncompressed kernel boots directly (PVH), seconds faster under emulation than the bzImage.
vmlinux=$work/vmlinux-$release
if [ ! -s "$vmlinux" ]; then
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$kernel_image" | head -n 1 | cut -d: -f1 || true)
    if [ -n "$offset" ] && tail -c +$((offset + 1)) "$kernel_image" | xz -dc --single-stream \
        >"$vmlinux.part" 2>/dev/null && [ "$(head -c 4 "$vmlinux.part" | od -An -c | tr -d ' ')" = "177ELF" ]; then
        mv "$vmlinux.part" "$vmlinux"
    else
        rm -f "$vmlinux.part"
        cp "$kernel_image" "$vmlinux"
    fi
fi

# The initramfs: busybox, the modules that reach the shared filesystem, and our init.
initramfs=$work/initramfs-$release.cpio
if [ ! -s "$initramfs" ] || [ scripts/vm/init -nt "$initramfs" ]; then
    tree=$work/initramfs
    rm -rf "$tree"
    mkdir -p "$tree"/{bin,dev,proc,sys,modules}
    cp /bin/busybox "$tree/bin/busybox"
    cp scripts/vm/init "$tree/init"
    chmod +x "$tree/init"
    declare -A taken=()
    order=()
    take() { # a module and, before it, what it needs (modules.dep lists that, farthest last)
        local path=$1 line deps i
        [ -n "${taken[$path]:-}" ] && return
        line=$(grep -m1 "^$path:" "$modules/modules.dep") || { echo "vm: $path not in modules.dep"; exit 125; }
        read -ra deps <<<"${line#*:}"
        for ((i = ${#deps[@]} - 1; i >= 0; i--)); do take "${deps[$i]}"; done
        taken[$path]=1
        order+=("$path")
    }
    for name in virtio_pci 9pnet_virtio 9p overlay; do
        path=$(grep -m1 -E "/$name\.ko(\.[a-z]+)?:" "$modules/modules.dep" | cut -d: -f1) || true
        if [ -z "$path" ]; then
            grep -qE "/$name\.ko" "$modules/modules.builtin" && continue
            echo "vm: the kernel has no module $name"
            exit 125
        fi
        take "$path"
    done
    for path in "${order[@]}"; do
        file=$(basename "$path")
        case $file in
            *.ko.xz) xz -dc "$modules/$path" >"$tree/modules/${file%.xz}" ;;
            *.ko.zst) zstd -qdc "$modules/$path" >"$tree/modules/${file%.zst}" ;;
            *.ko.gz) gzip -dc "$modules/$path" >"$tree/modules/${file%.gz}" ;;
            *) cp "$modules/$path" "$tree/modules/$file" ;;
        esac
        echo "${file%.ko*}.ko" >>"$tree/modules/order"
    done
    (cd "$tree" && find . | cpio -o -H newc --quiet) >"$initramfs"
fi

# What runs inside: a ctest selection of the VM suite by default, or the command after "--".
results=$(mktemp -d "$work/run.XXXXXX")
trap '[ -n "${VM_KEEP:-}" ] || rm -rf "$results"' EXIT
suite=0
if [ "${1:-}" = "--" ]; then
    shift
    command=("$@")
else
    suite=1
    command=(ctest --test-dir "$build" -L '^vm$' --output-on-failure --timeout 300 "$@")
fi
{
    printf 'export PATH=%q HOME=/root LANG=C.UTF-8 TERM=dumb\n' "$PATH"
    printf 'VM_WORKDIR=%q\n' "$here"
    printf 'VM_COMMAND_TIMEOUT=%q\n' "$((time_limit - 30))"
    printf 'VM_SERIAL=%q\n' "${VM_SERIAL:-$suite}"
    # The browser's origin is fixed: the serial policy names it.
    printf 'VM_WEB_SITE=%q VM_WEB_ORIGIN=http://127.0.0.1:8777\n' "$web_site"
    printf 'VM_COMMAND=('
    printf '%q ' "${command[@]}"
    printf ')\n'
} >"$results/environment"
cp scripts/vm/guest.sh "$results/guest.sh"

# KVM only on a processor with real virtualisation; a nested software one hangs a stock kernel.
if grep -qwE 'vmx|svm' /proc/cpuinfo && [ -w /dev/kvm ]; then
    accel=(-accel kvm -cpu host)
    echo "vm: booting $release under KVM"
else
    # Without SMAP: QEMU 7.2's emulation takes the stack reads of an iretq made in user mode for
    # the kernel's, which the guest's kernel then meets as an Oops and kills the program. Wine
    # returns from its system calls by iretq, so every Wine program died at its start.
    accel=(-accel tcg,thread=multi -cpu max,smap=off)
    echo "vm: booting $release under plain emulation (no hardware virtualisation here)"
fi

# The USB serial adapters: FTDI chips in the VM. /dev/ttyUSB0's cable is a pseudo-terminal of
# the host with the simulated board on the far end, agreeing to the speed change as a board on
# a serial line does; /dev/ttyUSB1 has nothing on its far end; /dev/ttyUSB2 has a board of
# firmware 1.99 that the guest can take away: once the file close-serial-board appears in the
# results folder (/results in the guest), that board ends and its pseudo-terminal closes, which
# unplugs the adapter.
adapter=()
boards=()
# Under set -e a failing command here would become the script's status, so nothing here fails:
# without VM_SERIAL there are no boards to end.
end_boards() {
    if [ "${#boards[@]}" -gt 0 ]; then
        kill "${boards[@]}" 2>/dev/null || true
        wait "${boards[@]}" 2>/dev/null || true
    fi
    [ -n "${VM_KEEP:-}" ] || rm -rf "$results"
}
trap end_boards EXIT
serial_board() { # LOG OPTIONS...: a board on a pseudo-terminal; prints the terminal's path
    local log=$1 line
    shift
    "$build/cli/tonquill" sim --serial --baud-swap "$@" >"$results/$log" 2>&1 &
    boards+=($!)
    for _ in $(seq 100); do
        line=$(grep -m1 '^serial port: ' "$results/$log" || true)
        [ -n "$line" ] && break
        sleep 0.05
    done
    [ -n "$line" ] || { echo "vm: the simulated board gave no serial port" >&2; exit 125; }
    terminal=${line#serial port: }
}
if [ "${VM_SERIAL:-$suite}" = 1 ]; then
    serial_board serial-board.log
    adapter=(-device qemu-xhci,id=xhci
             -device usb-serial,bus=xhci.0,port=1,chardev=board
             -chardev "serial,id=board,path=$terminal"
             -device usb-serial,bus=xhci.0,port=2,chardev=nothing -chardev file,id=nothing,path=/dev/null)
    serial_board closing-serial-board.log --version 1.99
    closing=${boards[-1]}
    (while [ ! -e "$results/close-serial-board" ]; do sleep 0.2; done; kill -INT "$closing") &
    boards+=($!)
    adapter+=(-device usb-serial,bus=xhci.0,port=3,chardev=closing
              -chardev "serial,id=closing,path=$terminal")
    # What the adapters are told of their control lines and speed, which a pseudo-terminal
    # does not show the host: in usb-serial.log.
    adapter+=(-trace enable=usb_serial_handle_control -trace enable=usb_serial_set_baud
              -D "$results/usb-serial.log")
fi

started=$(date +%s)
set +e
timeout --kill-after=10 "$time_limit" qemu-system-x86_64 "${accel[@]}" \
    -smp "$cpus" -m "$memory" \
    -display none -monitor none -serial "file:$results/console.log" -no-reboot -nic none \
    -kernel "$vmlinux" -initrd "$initramfs" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$results,mount_tag=results,security_model=none,multidevs=remap" \
    "${adapter[@]}" &
qemu=$!
tail -n +1 -s 0.3 -F "$results/output.log" 2>/dev/null &
follower=$!
wait "$qemu"
qemu_status=$?
sleep 1
kill "$follower" 2>/dev/null
wait "$follower" 2>/dev/null
set -e
echo "vm: ran $(($(date +%s) - started)) s"

if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
    echo "vm: time limit of $time_limit s reached; the VM was stopped"
    exit 124
fi
if [ ! -s "$results/status" ]; then
    echo "vm: the VM stopped before its command ended (QEMU status $qemu_status); its console:"
    tail -n 40 "$results/console.log" 2>/dev/null
    exit 125
fi
status=$(cat "$results/status")
[ "$status" -eq 125 ] && grep -h '^vm:' "$results/console.log" "$results/output.log" 2>/dev/null
if [ "$suite" = 1 ]; then
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$results/output.log" | tail -n 1)
    if [ -n "$summary" ]; then
        failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
        total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
        echo "$((total - failed)) passed, $failed failed"
    else
        echo "0 passed, 0 failed (no tests ran)"
        [ "$status" -eq 0 ] && status=1
    fi
fi
exit "$status"
