// The pairing link as a QR code drawn in SVG.
import QRCode from "qrcode";

const CELL = 4;
const MARGIN_CELLS = 2;

/**
 * Level M, the smallest version that holds the text, the text as one byte segment (UTF-8), 4-unit
 * cells with a 2-cell quiet margin; the SVG fills whatever box it is put in.
 */
export function qrSvg(text: string): string {
  const { modules } = QRCode.create([{ data: new TextEncoder().encode(text), mode: "byte" }], { errorCorrectionLevel: "M" });
  const side = (modules.size + 2 * MARGIN_CELLS) * CELL;
  let path = "";
  for (let row = 0; row < modules.size; row++) {
    for (let col = 0; col < modules.size; col++) {
      if (modules.get(row, col)) path += `M${(col + MARGIN_CELLS) * CELL} ${(row + MARGIN_CELLS) * CELL}h${CELL}v${CELL}h-${CELL}z`;
    }
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${side} ${side}" width="100%" height="100%" shape-rendering="crispEdges">` +
    `<rect width="${side}" height="${side}" fill="#ffffff"/><path d="${path}" fill="#000000"/></svg>`
  );
}
