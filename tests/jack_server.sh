#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy driver under the given name.
set -u
action=$1
name=$2
pidfile=/tmp/${name}.pid
case "$action" in
  start)
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
    export JACK_NO_AUDIO_RESERVATION=1
    # A server that was killed outright leaves its entry in JACK's shared registry; after a few
    # of those no server starts any more ("Too many servers already active"). With no server
    # running at all, every entry is stale.
    if ! pgrep -x jackd >/dev/null; then
      rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_db-* /dev/shm/jack-[0-9]* /dev/shm/jack_sem.*
    fi
    nohup jackd -r -n "$name" -d dummy -r 48000 -p 1024 >/tmp/${name}.log 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      if JACK_DEFAULT_SERVER=$name jack_lsp >/dev/null 2>&1; then exit 0; fi
      sleep 0.1
    done
    echo "JACK server $name did not start:" >&2
    cat /tmp/${name}.log >&2
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      kill "$(cat "$pidfile")" 2>/dev/null
      for _ in $(seq 1 50); do kill -0 "$(cat "$pidfile")" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$(cat "$pidfile")" 2>/dev/null
      rm -f "$pidfile"
    fi
    exit 0
    ;;
esac
echo "usage: $0 start|stop NAME" >&2
exit 2
