// The page's side of BrowserWakeup's sleep (browser_clock.cpp), linked with --js-library. The
// sleep yields to the page (ASYNCIFY) until its timer fires or a callback of the page wakes it;
// the wake resumes the loader after that callback has returned, never inside it.
//
// A browser makes a timer that was set from a timer's callback, some levels deep, wait 4 ms at
// least, and each sleep's timer is set from the previous one's: the link's sleeps of a
// millisecond between packets would take four. A short sleep sets its timer from a message the
// page posts to itself instead, a task that no timer started, so it waits what it asked for.
mergeInto(LibraryManager.library, {
  $tqSleeper: {resume: null, channel: null, afterHop: null},

  // Runs `then` in a task of its own, soon.
  $tqHop__deps: ['$tqSleeper'],
  $tqHop: function(then) {
    if (!tqSleeper.channel) {
      tqSleeper.channel = new MessageChannel();
      tqSleeper.channel.port1.onmessage = function() {
        var next = tqSleeper.afterHop;
        tqSleeper.afterHop = null;
        if (next) next();
      };
    }
    tqSleeper.afterHop = then;
    tqSleeper.channel.port2.postMessage(null);
  },

  tq_sleep_until_woken__deps: ['$tqSleeper', '$tqHop', '$callUserCallback',
                               '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  tq_sleep_until_woken: function(milliseconds) {
    Asyncify.handleSleep(function(wakeUp) {
      runtimeKeepalivePush();
      var timer = null;
      var resume = function() {
        if (tqSleeper.resume !== resume) return;
        tqSleeper.resume = null;
        clearTimeout(timer);
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      };
      tqSleeper.resume = resume;
      // Whole milliseconds, rounded up: a timer shorter than its sleep would only wake the
      // loader to sleep again.
      var setTimer = function() {
        if (tqSleeper.resume === resume) timer = setTimeout(resume, Math.ceil(milliseconds));
      };
      if (milliseconds < 4) {
        tqHop(setTimer);
      } else {
        setTimer();
      }
    });
  },

  tq_wake_sleeper__deps: ['$tqSleeper'],
  tq_wake_sleeper: function() {
    var resume = tqSleeper.resume;
    if (resume) Promise.resolve().then(resume);
  },
});
