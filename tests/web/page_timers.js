// What the browser clock's tests ask of the JavaScript around them, linked with --js-library: a
// timer of the event loop that calls back into the test, and the process's processor time.
mergeInto(LibraryManager.library, {
  tq_test_call_later__deps: ['$callUserCallback'],
  tq_test_call_later: function(milliseconds, callback) {
    setTimeout(function() {
      callUserCallback(function() {
        {{{ makeDynCall('v', 'callback') }}}();
      });
    }, milliseconds);
  },

  tq_test_processor_milliseconds: function() {
    var used = process.cpuUsage();
    return (used.user + used.system) / 1000;
  },
});
