// The page's script: starts the module, shows the version, switches between the tools' tabs,
// and starts each tool's face in its section. As an installed app it takes the files the system
// opens it with (the launch queue); served from a web site it installs the service worker that
// keeps it for offline use and offers a reload when a new version is served.
'use strict';

// A page whose scripts lie beside it as files would fetch its module's wasm beside it too, which
// a page opened from the disk may not; the one-file copy carries everything inside.
const needsServer = location.protocol === 'file:' && document.currentScript.src !== '';

// The tab list: a click or the arrow keys choose a tab, which shows its section; another script
// asks for a tab with 'tonquill:show-tab'.
function setUpTabs() {
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  const choose = (chosen) => {
    for (const tab of tabs) {
      const selected = tab === chosen;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
      document.getElementById(tab.getAttribute('aria-controls')).hidden = !selected;
    }
    chosen.focus();
  };
  tabs.forEach((tab, index) => {
    tab.addEventListener('click', () => choose(tab));
    tab.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (step) choose(tabs[(index + step + tabs.length) % tabs.length]);
    });
  });
  document.addEventListener('tonquill:show-tab', (event) => {
    const tab = tabs.find((t) => t.getAttribute('aria-controls') === event.detail?.tab);
    if (tab) choose(tab);
  });
}

// Files the system opened the installed app with: a preset to the editor, any other file to the
// loader, each tool taking its own from 'tonquill:open-file'.
function takeLaunchedFiles() {
  if (!('launchQueue' in window)) return;
  window.launchQueue.setConsumer(async (launch) => {
    for (const handle of launch.files ?? []) {
      const file = await handle.getFile();
      const tab = /\.tqp$/i.test(file.name) ? 'editor' : 'loader';
      document.dispatchEvent(new CustomEvent('tonquill:show-tab', { detail: { tab } }));
      document.dispatchEvent(new CustomEvent('tonquill:open-file', { detail: { file } }));
    }
  });
}

// The worker that keeps the site for offline use. A newer version, once the browser has it,
// is only offered: Reload hands the page to it and loads the page again.
async function keepForOffline() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
  const registration = await navigator.serviceWorker.register('service-worker.js',
                                                              { updateViaCache: 'none' });
  const notice = document.getElementById('update-notice');
  let reloading = false;
  const offer = (worker) => {
    notice.hidden = false;
    document.getElementById('update-reload').onclick = () => {
      reloading = true;
      worker.postMessage('take-over');
    };
  };
  // The first worker also takes over the page, which is then as it was: no reload for that.
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (reloading) location.reload();
  });
  const offerOnceInstalled = (worker) => {
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
    });
  };
  if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
  if (registration.installing) offerOnceInstalled(registration.installing);
  registration.addEventListener('updatefound', () => offerOnceInstalled(registration.installing));
}

(async () => {
  if (needsServer) {
    document.getElementById('file-notice').hidden = false;
    for (const id of ['support-notice', 'loader', 'editor']) {
      document.getElementById(id).hidden = true;
    }
    document.querySelector('[role="tablist"]').hidden = true;
    return;
  }
  setUpTabs();
  // The module's device lists begin with what the browser let the page reach.
  await window.tonquillDevices.ready;
  const module = await createTonquillModule();
  document.getElementById('version').textContent = module.UTF8ToString(module._tq_version_line());
  window.tonquillEditor.start(module, document.getElementById('editor'));
  window.tonquillLibrary.start(module, document.getElementById('library'));
  window.tonquillLoader.start(module);
  // The tools listen for the files once they have started.
  takeLaunchedFiles();
  keepForOffline();
})();
