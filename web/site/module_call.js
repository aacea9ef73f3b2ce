// A call of one of the module's exports that returns at once, with its result. The module's own
// ccall cannot serve while the loader's run is suspended in a wait: it takes any call made then
// for one that started the wait, and hands back a promise of that run's end instead of the result.
'use strict';

window.tonquillCall = (module, name, returnType, argTypes = [], args = []) => {
  const stack = module.stackSave();
  try {
    const cArgs = args.map((arg, index) => {
      if (argTypes[index] !== 'string') return arg;
      const size = module.lengthBytesUTF8(arg) + 1;
      const pointer = module.stackAlloc(size);
      module.stringToUTF8(arg, pointer, size);
      return pointer;
    });
    const result = module[`_${name}`](...cArgs);
    return returnType === 'string' ? module.UTF8ToString(result) : result;
  } finally {
    module.stackRestore(stack);
  }
};
