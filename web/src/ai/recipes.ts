import { labelOf } from "./labels";
import { fillRecipe } from "./recipeFill";
import {
  aptInstall,
  GROUP_LABELS,
  RECIPE_GROUP_ORDER,
  RECIPE_LABELS,
  RECIPES,
  SLOT_LABELS,
  type Recipe,
  type RecipeGroup,
  type Slot,
} from "./recipeTable";

export interface RecipeMatch {
  intent: Recipe;
  command: string;
  filled: Record<string, string>;
  missing: Slot[];
  score: number;
}

export interface RecipeGroupEntry {
  group: RecipeGroup;
  intents: Recipe[];
}

/** NFKC, lower case, katakana as hiragana, no whitespace: the form in which requests and keywords meet. */
export function normalizeKeywords(text: string): string {
  return text
    .normalize("NFKC")
    .toLowerCase()
    .replace(/[\u30a1-\u30f6]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60))
    .replace(/\s+/g, "");
}

const ASCII_WORD = /^[a-z0-9]+$/;
const isAsciiWordChar = (c: string | undefined) => c !== undefined && /[a-z0-9]/.test(c);

/** Both sides normalised. An ASCII keyword must stand alone, so "git" does not hit inside "gitstatus". */
function hits(text: string, keyword: string): boolean {
  if (keyword === "") return false;
  if (!ASCII_WORD.test(keyword)) return text.includes(keyword);
  for (let at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at + 1)) {
    if (!isAsciiWordChar(text[at - 1]) && !isAsciiWordChar(text[at + keyword.length])) return true;
  }
  return false;
}

const charLength = (s: string) => [...s].length;

/** The sum over keyword groups of the longest hitting keyword's length; 0 when an exclude hits or a group misses. */
export function scoreRecipe(normalized: string, recipe: Recipe): number {
  if ((recipe.excludes ?? []).some((word) => hits(normalized, normalizeKeywords(word)))) return 0;
  let score = 0;
  for (const group of recipe.keywords) {
    const longest = Math.max(
      0,
      ...group.map(normalizeKeywords).filter((word) => hits(normalized, word)).map(charLength),
    );
    if (longest === 0) return 0;
    score += longest;
  }
  return score;
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

const SECONDS_PER_UNIT: Readonly<Record<string, number>> = { 秒: 1, 分: 60, 時間: 3600, 時: 3600 };

function findNumber(normalized: string, slot: Slot): string | undefined {
  const units = (slot.units ?? []).map(normalizeKeywords);
  const unitPart = units.length > 0 ? `(${units.map(escapeRegExp).join("|")})` : "";
  const found = new RegExp(String.raw`(\d+(?:\.\d+)?)` + unitPart).exec(normalized);
  if (!found) return undefined;
  const [, digits, unit] = found;
  const value = Number(digits);
  if (!Number.isFinite(value)) return undefined;
  if (!slot.toSeconds) return digits;
  const seconds = value * (unit !== undefined ? (SECONDS_PER_UNIT[unit] ?? 1) : 1);
  return Number.isFinite(seconds) ? String(seconds) : undefined;
}

const FILE_NAME = /(?:^|[\s、。「『"'（(])([^\s、。「』」"'）)]*\.[A-Za-z0-9]{1,8})(?=$|[\s、。」』"'）)])/;
const QUOTED_TEXT = /[「『"']([^」』"']{1,200})[」』"']/;

function findPath(request: string): string | undefined {
  return FILE_NAME.exec(request)?.[1] ?? QUOTED_TEXT.exec(request)?.[1];
}

function extractSlot(slot: Slot, request: string, normalized: string): string | undefined {
  switch (slot.kind) {
    case "number":
      return findNumber(normalized, slot);
    case "path":
      return findPath(request);
    case "text":
      return undefined;
  }
}

/** The best recipe for a request; the earlier recipe wins a tie. */
export function matchRecipe(request: string, table: readonly Recipe[] = RECIPES): RecipeMatch | null {
  const trimmed = request.trim();
  if (trimmed === "") return null;
  const normalized = normalizeKeywords(trimmed);
  let best: { recipe: Recipe; score: number } | null = null;
  for (const recipe of table) {
    const score = scoreRecipe(normalized, recipe);
    if (score > (best?.score ?? 0)) best = { recipe, score };
  }
  if (!best) return null;

  const filled: Record<string, string> = {};
  const missing: Slot[] = [];
  for (const slot of best.recipe.slots ?? []) {
    const value = extractSlot(slot, trimmed, normalized) ?? slot.fallback;
    if (value === undefined) missing.push(slot);
    else filled[slot.name] = value;
  }
  return { intent: best.recipe, command: fillRecipe(best.recipe, filled), filled, missing, score: best.score };
}

/** The slots the user must give: those without a fallback. */
export function requiredSlots(recipe: Recipe): Slot[] {
  return (recipe.slots ?? []).filter((slot) => slot.fallback === undefined);
}

/** The command that installs the program a recipe needs. */
export function installCommandOf(recipe: Recipe): string | undefined {
  if (recipe.requires === undefined) return undefined;
  return recipe.installWith ?? aptInstall(recipe.requires);
}

/** The groups in group order, empty ones left out. */
export function recipeGroups(): RecipeGroupEntry[] {
  return RECIPE_GROUP_ORDER.map((group) => ({ group, intents: RECIPES.filter((r) => r.group === group) })).filter(
    (entry) => entry.intents.length > 0,
  );
}

export const recipeLabel = (key: string) => labelOf(RECIPE_LABELS, key);
export const groupLabel = (key: string) => labelOf(GROUP_LABELS, key);
export const slotLabel = (key: string) => labelOf(SLOT_LABELS, key);
