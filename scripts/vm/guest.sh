# Runs inside the test VM, as root in the host's filesystem: loads the kernel's sound modules
# (and the USB serial driver when the host gave the VM its two adapters), then the command the
# host asked for. Its output and status go back through /results.
set -u
source /results/environment
cd "$VM_WORKDIR" || exit 125

# Client 14 "Midi Through" first, then four virtual raw MIDI devices (clients 16-19), as a
# desktop with a USB MIDI interface lists them.
modprobe snd-seq-dummy && modprobe snd-virmidi || { echo "vm: no sound modules"; echo 125 >/results/status; exit; }
if [ "${VM_SERIAL:-0}" = 1 ]; then
    modprobe xhci_pci && modprobe ftdi_sio
    for _ in $(seq 50); do
        [ -c /dev/ttyUSB0 ] && [ -c /dev/ttyUSB1 ] && break
        sleep 0.1
    done
    [ -c /dev/ttyUSB0 ] && [ -c /dev/ttyUSB1 ] || echo "vm: the USB serial adapters did not appear"
fi

timeout --kill-after=5 "$VM_COMMAND_TIMEOUT" "${VM_COMMAND[@]}" >/results/output.log 2>&1
echo $? >/results/status
