// Read as the formatter reads them: "%%", sequential "%@"/"%s"/"%d" and positional "%N$x".
const PLACEHOLDER = /%(?:(%)|(\d+)\$([@ds])|([@ds]))/g;

/**
 * The arguments a text uses, each as "N$x" (argument N as letter x), sorted, plus one "%%" per
 * literal percent sign. Two texts that give the same list fill in the same arguments the same way,
 * however they order them.
 */
export function placeholderUse(text: string): string[] {
  const used: string[] = [];
  let next = 0;
  for (const [, percent, position, posLetter, letter] of text.matchAll(PLACEHOLDER)) {
    if (percent) used.push("%%");
    else if (position !== undefined) used.push(`${Number(position)}$${posLetter}`);
    else used.push(`${++next}$${letter}`);
  }
  return used.sort();
}
