export interface PageText {
  japanese: string;
  files: Set<string>;
}
export const SRC_DIR: string;
export const TABLES_DIR: string;
export function textOfLiteral(literal: string): string;
export function scanSource(
  source: string,
  file?: string,
): { pairs: Array<{ japanese: string; english: string; file: string }>; unscanned: string[] };
export function scanPage(srcDir?: string): { texts: Map<string, PageText>; unscanned: string[] };
export function tableCodes(tablesDir?: string): string[];
export function readTable(code: string, tablesDir?: string): unknown;
export function coverage(table: unknown, texts: Map<string, PageText>): number;
