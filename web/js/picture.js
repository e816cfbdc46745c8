// The board as a picture file: SVG as drawn (the page's colours written into
// each element, so the file needs no style sheet), or PNG painted from it.
// The keyboard cursor is left out; marks the person sees stay in.

// The presentation properties the board's style sheet sets.
const PROPERTIES = [
    'fill',
    'fill-opacity',
    'stroke',
    'stroke-width',
    'stroke-dasharray',
    'stroke-opacity',
    'opacity',
    'font-family',
    'font-size',
    'font-weight',
    'text-anchor',
    'dominant-baseline',
];

export function boardSvgText(svg) {
    const copy = svg.cloneNode(true);
    const from = svg.querySelectorAll('*');
    const to = copy.querySelectorAll('*');
    const cursors = [];
    from.forEach((element, i) => {
        const target = to[i];
        if (element.classList.contains('cursor')) cursors.push(target);
        const style = getComputedStyle(element);
        for (const p of PROPERTIES) {
            const v = style.getPropertyValue(p);
            if (v) target.setAttribute(p, v);
        }
        target.removeAttribute('class');
    });
    for (const c of cursors) c.remove();
    const box = svg.viewBox.baseVal;
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    copy.setAttribute('width', String(box.width));
    copy.setAttribute('height', String(box.height));
    for (const a of ['tabindex', 'role', 'aria-label', 'aria-describedby', 'id']) copy.removeAttribute(a);
    return new XMLSerializer().serializeToString(copy);
}

// A PNG of the SVG text at `scale` times its drawing size.
export function pngBlob(svgText, width, height, scale = 2) {
    return new Promise((resolve, reject) => {
        const url = URL.createObjectURL(new Blob([svgText], { type: 'image/svg+xml' }));
        const image = new Image();
        image.onload = () => {
            const canvas = document.createElement('canvas');
            canvas.width = Math.round(width * scale);
            canvas.height = Math.round(height * scale);
            canvas.getContext('2d').drawImage(image, 0, 0, canvas.width, canvas.height);
            URL.revokeObjectURL(url);
            canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the browser made no PNG.'))), 'image/png');
        };
        image.onerror = () => {
            URL.revokeObjectURL(url);
            reject(new Error('the board picture could not be painted.'));
        };
        image.src = url;
    });
}

export function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
}
