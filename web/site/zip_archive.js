// A zip archive made in the page, for files the page hands out together: each file stored as it
// is, not compressed (the library's presets are 116 bytes), with its CRC-32, and its time as the
// archive's fields hold times.
'use strict';

(() => {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) {
      c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return c >>> 0;
  });

  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) {
      crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    }
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  // A time as the archive's fields hold it: local time, two-second steps, from 1980.
  function dosTime(milliseconds) {
    const at = new Date(Math.max(milliseconds, new Date(1980, 0, 1).getTime()));
    return {
      time: (at.getHours() << 11) | (at.getMinutes() << 5) | (at.getSeconds() >> 1),
      date: ((at.getFullYear() - 1980) << 9) | ((at.getMonth() + 1) << 5) | at.getDate(),
    };
  }

  // Files { name, bytes, time } as one zip archive; names in UTF-8 (flag bit 11).
  function zipArchive(files) {
    const Utf8Names = 0x0800;
    const encoder = new TextEncoder();
    const entries = [];
    const directory = [];
    let offset = 0;
    for (const file of files) {
      const name = encoder.encode(file.name);
      const { time, date } = dosTime(file.time);
      const crc = crc32(file.bytes);
      const local = new DataView(new ArrayBuffer(30));
      const central = new DataView(new ArrayBuffer(46));
      // The fields both headers share, at their places in each.
      for (const [header, at] of [[local, 4], [central, 6]]) {
        header.setUint16(at, 20, true); // the version needed to extract
        header.setUint16(at + 2, Utf8Names, true);
        header.setUint16(at + 4, 0, true); // stored
        header.setUint16(at + 6, time, true);
        header.setUint16(at + 8, date, true);
        header.setUint32(at + 10, crc, true);
        header.setUint32(at + 14, file.bytes.length, true);
        header.setUint32(at + 18, file.bytes.length, true);
        header.setUint16(at + 22, name.length, true);
      }
      local.setUint32(0, 0x04034B50, true);
      central.setUint32(0, 0x02014B50, true);
      central.setUint16(4, 20, true); // made by: MS-DOS's attributes, version 2.0
      central.setUint32(42, offset, true);
      entries.push(local, name, file.bytes);
      directory.push(central, name);
      offset += local.byteLength + name.length + file.bytes.length;
    }
    const directorySize = directory.reduce((size, part) => size + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054B50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, directorySize, true);
    end.setUint32(16, offset, true);
    return new Blob([...entries, ...directory, end], { type: 'application/zip' });
  }

  window.tonquillZipArchive = zipArchive;
})();
