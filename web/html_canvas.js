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

    // The ellipse inscribed in the box whose right and bottom lie just outside it, through the
    // centres of its edge pixels.
    ellipsePath: function(context, left, top, right, bottom) {
      context.beginPath();
      context.ellipse((left + right) / 2, (top + bottom) / 2, Math.max(0, (right - left - 1) / 2),
                      Math.max(0, (bottom - top - 1) / 2), 0, 0, 2 * Math.PI);
    },

    stroke: function(context, style, width) {
      context.strokeStyle = style;
      context.lineWidth = width;
      context.stroke();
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
    const context = TQCanvas.context(element).context;
    TQCanvas.ellipsePath(context, left, top, right, bottom);
    if (brush !== -100) {
      context.fillStyle = TQCanvas.colour(element, brush) || 'transparent';
      context.fill();
    }
    TQCanvas.stroke(context, TQCanvas.colour(element, pen) || 'transparent', penWidth);
  },

  // The ellipse, cut to the wedge between the two rays.
  tq_canvas_arc__deps: ['$TQCanvas'],
  tq_canvas_arc: function(id, left, top, right, bottom, startDegrees, spanDegrees, pen, penWidth) {
    const element = TQCanvas.element(id);
    const context = TQCanvas.context(element).context;
    const cx = (left + right) / 2;
    const cy = (top + bottom) / 2;
    const reach = right - left + bottom - top;
    const start = -startDegrees * Math.PI / 180;
    const end = -(startDegrees + spanDegrees) * Math.PI / 180;
    context.save();
    context.beginPath();
    context.moveTo(cx, cy);
    context.arc(cx, cy, reach, start, end, true);
    context.closePath();
    context.clip();
    TQCanvas.ellipsePath(context, left, top, right, bottom);
    TQCanvas.stroke(context, TQCanvas.colour(element, pen) || 'transparent', penWidth);
    context.restore();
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
