// The page's script: starts the module, shows the version, switches between the tools' tabs,
// and starts each tool's face in its section.
'use strict';

// The tab list: a click or the arrow keys choose a tab, which shows its section.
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
}

(async () => {
  setUpTabs();
  // The module's device lists begin with what the browser let the page reach.
  await window.tonquillDevices.ready;
  const module = await createTonquillModule();
  document.getElementById('version').textContent = module.UTF8ToString(module._tq_version_line());
  window.tonquillEditor.start(module, document.getElementById('editor'));
  window.tonquillLibrary.start(module, document.getElementById('library'));
  window.tonquillLoader.start(module);
})();
