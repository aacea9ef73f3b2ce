// The page's side of web::HtmlCanvas: figures on a canvas element named by its id, in CSS pixels,
// on a backing store of the element's device pixels. Colour codes: 0xRRGGBB, or -1 - a role
// (face, highlight, shadow, caption, parent) read from the element's style; -100 no brush.
mergeInto(LibraryManager.library, {
  $TQCanvas: {
    Roles: ['face', 'highlight', 'shadow', 'caption'],

    element: function(id) {
      return document.getElementById(UTF8ToString(id));
    },

    // The colour for a code, or null for the parent's (transparency).
    colour: function(element, code) {
      if (code >= 0) {
        return '#' + code.toString(16).padStart(6, '0');
      }
      const role = TQCanvas.Roles[-1 - code];
      if (role === undefined) {
        return null;
      }
      return getComputedStyle(element).getPropertyValue('--knob-' + role).trim() || '#808080';
    },

    context: function(element) {
      const context = element.getContext('2d');
      const ratio = element.width / Math.max(1, parseFloat(element.style.width) || 1);
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      return {context: context, ratio: ratio};
    },

    // Sets the device pixels of the ellipse inscribed in the box (right and bottom just outside
    // it) that pass the test, a function of the pixel's distance outside the ellipse through the
    // centres of its edge pixels (negative inside) and its direction from the centre in degrees,
    // counter-clockwise from the positive x axis. Each pixel wholly or not at all, so that a
    // figure drawn again over itself changes nothing.
    pixels: function(element, left, top, right, bottom, colour, test) {
      const drawing = TQCanvas.context(element);
      const context = drawing.context;
      const ratio = drawing.ratio;
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.fillStyle = colour || '#000';
      const cx = (left + right) / 2 * ratio;
      const cy = (top + bottom) / 2 * ratio;
      const rx = Math.max(0.5, (right - left - 1) / 2) * ratio;
      const ry = Math.max(0.5, (bottom - top - 1) / 2) * ratio;
      const scale = Math.sqrt(rx * ry);
      const set = (x, y, length) => {
        if (colour === null) {
          context.clearRect(x, y, length, 1);
        } else {
          context.fillRect(x, y, length, 1);
        }
      };
      for (let y = Math.floor(top * ratio); y < Math.ceil(bottom * ratio); y += 1) {
        let run = null;
        const xEnd = Math.ceil(right * ratio);
        for (let x = Math.floor(left * ratio); x <= xEnd; x += 1) {
          const dx = x + 0.5 - cx;
          const dy = y + 0.5 - cy;
          const outside = (Math.sqrt((dx / rx) ** 2 + (dy / ry) ** 2) - 1) * scale;
          const inside = x < xEnd && test(outside, Math.atan2(-dy, dx) * 180 / Math.PI, ratio);
          if (inside && run === null) {
            run = x;
          } else if (!inside && run !== null) {
            set(run, y, x - run);
            run = null;
          }
        }
      }
    },

    // The ring a pen of this width draws along the ellipse.
    onRing: function(penWidth) {
      return function(outside, direction, ratio) {
        return Math.abs(outside) <= penWidth * ratio / 2;
      };
    },
  },

  tq_canvas_resize__deps: ['$TQCanvas'],
  tq_canvas_resize: function(id, width, height) {
    const element = TQCanvas.element(id);
    const ratio = window.devicePixelRatio || 1;
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    element.width = Math.round(width * ratio);
    element.height = Math.round(height * ratio);
  },

  tq_canvas_focus__deps: ['$TQCanvas'],
  tq_canvas_focus: function(id) {
    TQCanvas.element(id).focus();
  },

  tq_canvas_ellipse__deps: ['$TQCanvas'],
  tq_canvas_ellipse: function(id, left, top, right, bottom, pen, penWidth, brush) {
    const element = TQCanvas.element(id);
    if (brush !== -100) {
      TQCanvas.pixels(element, left, top, right, bottom, TQCanvas.colour(element, brush),
                      function(outside) { return outside <= 0; });
    }
    TQCanvas.pixels(element, left, top, right, bottom, TQCanvas.colour(element, pen),
                    TQCanvas.onRing(penWidth));
  },

  // The ring, cut to the wedge between the two rays.
  tq_canvas_arc__deps: ['$TQCanvas'],
  tq_canvas_arc: function(id, left, top, right, bottom, startDegrees, spanDegrees, pen, penWidth) {
    const element = TQCanvas.element(id);
    const onRing = TQCanvas.onRing(penWidth);
    TQCanvas.pixels(element, left, top, right, bottom, TQCanvas.colour(element, pen),
                    function(outside, direction, ratio) {
                      const turned = ((direction - startDegrees) % 360 + 360) % 360;
                      return turned <= spanDegrees && onRing(outside, direction, ratio);
                    });
  },

  // From pixel to pixel, both included, in the device pixels' steps, each point a square of the
  // pen's width. A line of no length draws nothing: the first erase, of an indicator never drawn,
  // leaves the corner alone.
  tq_canvas_line__deps: ['$TQCanvas'],
  tq_canvas_line: function(id, x0, y0, x1, y1, pen, penWidth) {
    if (x0 === x1 && y0 === y1) {
      return;
    }
    const element = TQCanvas.element(id);
    const drawing = TQCanvas.context(element);
    const context = drawing.context;
    const ratio = drawing.ratio;
    const colour = TQCanvas.colour(element, pen);
    context.setTransform(1, 0, 0, 1, 0, 0);
    const side = Math.max(1, Math.round(penWidth * ratio));
    const device = (v) => Math.floor((v + 0.5) * ratio - side / 2 + 0.5);
    let x = device(x0);
    let y = device(y0);
    const xEnd = device(x1);
    const yEnd = device(y1);
    const dx = Math.abs(xEnd - x);
    const dy = -Math.abs(yEnd - y);
    const sx = x < xEnd ? 1 : -1;
    const sy = y < yEnd ? 1 : -1;
    let error = dx + dy;
    context.fillStyle = colour || '#000';
    for (;;) {
      if (colour === null) {
        context.clearRect(x, y, side, side);
      } else {
        context.fillRect(x, y, side, side);
      }
      if (x === xEnd && y === yEnd) {
        break;
      }
      const twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += sx;
      }
      if (twice <= dx) {
        error += dx;
        y += sy;
      }
    }
  },

  tq_canvas_fill__deps: ['$TQCanvas'],
  tq_canvas_fill: function(id, left, top, right, bottom, brush) {
    const element = TQCanvas.element(id);
    const context = TQCanvas.context(element).context;
    const colour = TQCanvas.colour(element, brush);
    if (colour === null) {
      context.clearRect(left, top, right - left, bottom - top);
    } else {
      context.fillStyle = colour;
      context.fillRect(left, top, right - left, bottom - top);
    }
  },
});
