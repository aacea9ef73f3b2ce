// The page's script: starts the module, shows the version, and asks the simulated board in the
// module for its identity through the loader's core, whose waits yield to this page. A call
// that waits goes through ccall with async set; the others are called directly, the Cancel
// during a wait too.
'use strict';

(async () => {
  await window.tonquillDevices.ready;
  const module = await createTonquillModule();
  const byId = (id) => document.getElementById(id);
  const identify = byId('identify');
  const cancel = byId('cancel');
  const waiting = byId('waiting');
  const reply = byId('reply');

  byId('version').textContent = module.UTF8ToString(module._tq_version_line());
  window.tonquillEditor.start(module, byId('editor'));

  identify.addEventListener('click', async () => {
    identify.disabled = true;
    cancel.disabled = false;
    waiting.hidden = false;
    reply.textContent = '';
    const silent = byId('silent-board').checked ? 1 : 0;
    reply.textContent = await module.ccall('tq_identify_simulated_board', 'string', ['number'],
                                           [silent], {async: true});
    waiting.hidden = true;
    cancel.disabled = true;
    identify.disabled = false;
  });
  cancel.addEventListener('click', () => module._tq_cancel());
  identify.disabled = false;
})();
