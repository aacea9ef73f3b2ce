# Runs inside the test VM, as root in the host's filesystem: loads the kernel's sound modules
# (and the USB serial driver when the host gave the VM its adapters), readies the system for
# Chromium when the host has a web build, then runs the command the host asked for. Its output
# and status go back through /results.
set -u
source /results/environment
cd "$VM_WORKDIR" || exit 125

# Client 14 "Midi Through" first, then four virtual raw MIDI devices (clients 16-19), as a
# desktop with a USB MIDI interface lists them.
modprobe snd-seq-dummy && modprobe snd-virmidi || { echo "vm: no sound modules"; echo 125 >/results/status; exit; }
if [ "${VM_SERIAL:-0}" = 1 ]; then
    modprobe xhci_pci && modprobe ftdi_sio
    for _ in $(seq 50); do
        [ -c /dev/ttyUSB0 ] && [ -c /dev/ttyUSB1 ] && [ -c /dev/ttyUSB2 ] && break
        sleep 0.1
    done
    [ -c /dev/ttyUSB0 ] && [ -c /dev/ttyUSB1 ] && [ -c /dev/ttyUSB2 ] ||
        echo "vm: the USB serial adapters did not appear"
fi

# For the browser tests, when the host has a web build: Chromium reaches its DevTools and the
# page's server through the loopback interface; it lists sequencer ports only once udev has
# accounted for every sound card (systemd's tools take this root for a chroot and must be told
# to act); and the managed policy lets the page's origin use every serial port without a chooser.
if [ -n "${VM_WEB_SITE:-}" ]; then
    export VM_WEB_SITE VM_WEB_ORIGIN VM_RESULTS=/results
    ip link set lo up
    export SYSTEMD_IGNORE_CHROOT=1
    if /lib/systemd/systemd-udevd --daemon; then
        udevadm trigger --action=add --subsystem-match=sound --subsystem-match=tty \
            --subsystem-match=usb && udevadm settle --timeout=30
    else
        echo "vm: udevd did not start: Chromium will list no sequencer ports"
    fi
    mkdir -p /etc/chromium/policies/managed
    printf '{"SerialAllowAllPortsForUrls": ["%s"]}\n' "$VM_WEB_ORIGIN" \
        >/etc/chromium/policies/managed/tonquill-serial.json
fi

timeout --kill-after=5 "$VM_COMMAND_TIMEOUT" "${VM_COMMAND[@]}" >/results/output.log 2>&1
echo $? >/results/status
