/**
 * Fills printf-style placeholders: "%%", "%@"/"%s"/"%d" (next argument) and "%N$@" style
 * positional ones (the running counter does not move). A placeholder without an argument stays.
 */
export function formatText(text: string, args: readonly unknown[]): string {
  let next = 0;
  return text.replace(/%(?:(%)|(\d+)\$([@ds])|([@ds]))/g, (whole, percent, position, posLetter, letter) => {
    if (percent) return "%";
    if (position !== undefined) {
      const index = Number(position) - 1;
      return index >= 0 && index < args.length ? convert(args[index], posLetter) : whole;
    }
    if (next >= args.length) return whole;
    return convert(args[next++], letter);
  });
}

function convert(value: unknown, letter: string): string {
  if (letter !== "d") return String(value);
  const n = typeof value === "number" ? value : Number(value);
  return typeof value !== "boolean" && value !== "" && value !== null && Number.isFinite(n) ? String(n) : String(value);
}
