// Gives the page each table's coverage, from the same scan the table check uses, so the language
// selector's figures are true.
import { coverage, readTable, scanPage, tableCodes } from "./scan.mjs";

const ID = "virtual:language-coverage";
const RESOLVED = `\0${ID}`;

export function languageCoverage() {
  return {
    name: "language-coverage",
    resolveId: (id) => (id === ID ? RESOLVED : null),
    load(id) {
      if (id !== RESOLVED) return null;
      const { texts } = scanPage();
      const figures = Object.fromEntries(tableCodes().map((code) => [code, coverage(readTable(code), texts)]));
      return `export default ${JSON.stringify(figures)};`;
    },
  };
}
