// The page's side of BrowserWakeup's sleep (browser_clock.cpp), linked with --js-library. The
// sleep yields to the page (ASYNCIFY) until its timer fires or a callback of the page wakes it;
// the wake resumes the loader after that callback has returned, never inside it.
mergeInto(LibraryManager.library, {
  $tqSleeper: {resume: null},

  tq_sleep_until_woken__deps: ['$tqSleeper', '$callUserCallback', '$runtimeKeepalivePush',
                               '$runtimeKeepalivePop'],
  tq_sleep_until_woken: function(milliseconds) {
    Asyncify.handleSleep(function(wakeUp) {
      runtimeKeepalivePush();
      var resume = function() {
        if (tqSleeper.resume !== resume) return;
        tqSleeper.resume = null;
        clearTimeout(timer);
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      };
      var timer = setTimeout(resume, milliseconds);
      tqSleeper.resume = resume;
    });
  },

  tq_wake_sleeper__deps: ['$tqSleeper'],
  tq_wake_sleeper: function() {
    var resume = tqSleeper.resume;
    if (resume) Promise.resolve().then(resume);
  },
});
