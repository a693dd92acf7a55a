/** A tab's layout: a tree of two-way splits whose leaves are panes. Nodes are immutable. */
export type SplitDir = "row" | "col";
export type LayoutNode =
  | { type: "leaf"; id: number }
  | { type: "split"; dir: SplitDir; ratio: number; a: LayoutNode; b: LayoutNode };

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type Direction = "left" | "right" | "up" | "down";
export type Side = "left" | "right" | "top" | "bottom";

export const leaf = (id: number): LayoutNode => ({ type: "leaf", id });
export const split = (dir: SplitDir, ratio: number, a: LayoutNode, b: LayoutNode): LayoutNode => ({
  type: "split",
  dir,
  ratio,
  a,
  b,
});

export const clampRatio = (ratio: number) => Math.min(0.9, Math.max(0.1, ratio));

/** Pane ids depth first, a before b. */
export function leafIds(node: LayoutNode): number[] {
  return node.type === "leaf" ? [node.id] : [...leafIds(node.a), ...leafIds(node.b)];
}

export function containsPane(node: LayoutNode, id: number): boolean {
  return node.type === "leaf" ? node.id === id : containsPane(node.a, id) || containsPane(node.b, id);
}

/** Replaces the leaf of one pane; untouched subtrees are kept by reference. */
export function replaceLeaf(node: LayoutNode, id: number, make: (old: LayoutNode) => LayoutNode): LayoutNode {
  if (node.type === "leaf") return node.id === id ? make(node) : node;
  const a = replaceLeaf(node.a, id, make);
  const b = replaceLeaf(node.b, id, make);
  return a === node.a && b === node.b ? node : { ...node, a, b };
}

/** Removes a pane; its sibling takes the parent's place. Null when the tree was that pane alone. */
export function removeLeaf(node: LayoutNode, id: number): LayoutNode | null {
  if (node.type === "leaf") return node.id === id ? null : node;
  if (!containsPane(node, id)) return node;
  const a = removeLeaf(node.a, id);
  const b = removeLeaf(node.b, id);
  if (a === null) return b;
  if (b === null) return a;
  return { ...node, a, b };
}

/** Exchanges the ids of two leaves wherever they are in this tree. */
export function renameLeaves(node: LayoutNode, rename: (id: number) => number): LayoutNode {
  if (node.type === "leaf") {
    const id = rename(node.id);
    return id === node.id ? node : leaf(id);
  }
  const a = renameLeaves(node.a, rename);
  const b = renameLeaves(node.b, rename);
  return a === node.a && b === node.b ? node : { ...node, a, b };
}

/** Sets the ratio of the split at a path of "a"/"b" steps; unknown paths change nothing. */
export function setRatioAt(node: LayoutNode, path: string, ratio: number): LayoutNode {
  if (node.type !== "split") return node;
  if (path === "") return { ...node, ratio: clampRatio(ratio) };
  const step = path[0];
  if (step !== "a" && step !== "b") return node;
  const child = setRatioAt(node[step], path.slice(1), ratio);
  return child === node[step] ? node : { ...node, [step]: child };
}

/** Each split's ratio becomes its share of leaves on side a, so chains split evenly. */
export function equalize(node: LayoutNode): LayoutNode {
  if (node.type === "leaf") return node;
  const a = equalize(node.a);
  const b = equalize(node.b);
  const left = leafIds(a).length;
  return { ...node, a, b, ratio: left / (left + leafIds(b).length) };
}

export function hasSplit(node: LayoutNode): boolean {
  return node.type === "split";
}

/** The places of a split's two sides within the split's own place. */
function childRects(node: LayoutNode & { type: "split" }, r: Rect): [Rect, Rect] {
  if (node.dir === "row") {
    const wa = r.w * node.ratio;
    return [{ ...r, w: wa }, { ...r, x: r.x + wa, w: r.w - wa }];
  }
  const ha = r.h * node.ratio;
  return [{ ...r, h: ha }, { ...r, y: r.y + ha, h: r.h - ha }];
}

/** Each pane's place as fractions of the tab's area. */
export function leafRects(node: LayoutNode, rect: Rect = { x: 0, y: 0, w: 1, h: 1 }): Map<number, Rect> {
  const out = new Map<number, Rect>();
  const walk = (n: LayoutNode, r: Rect) => {
    if (n.type === "leaf") return void out.set(n.id, r);
    const [ra, rb] = childRects(n, r);
    walk(n.a, ra);
    walk(n.b, rb);
  };
  walk(node, rect);
  return out;
}

/** A split with its path of "a"/"b" steps and its place as fractions of the tab's area. */
export interface PlacedSplit {
  path: string;
  dir: SplitDir;
  ratio: number;
  rect: Rect;
}

/** Every split of a tree, root first, for the handles that resize them. */
export function placedSplits(node: LayoutNode, path = "", rect: Rect = { x: 0, y: 0, w: 1, h: 1 }): PlacedSplit[] {
  if (node.type === "leaf") return [];
  const [ra, rb] = childRects(node, rect);
  return [
    { path, dir: node.dir, ratio: node.ratio, rect },
    ...placedSplits(node.a, path + "a", ra),
    ...placedSplits(node.b, path + "b", rb),
  ];
}

const TOLERANCE = 0.001;

/** The pane beside `from` in a direction: nearest facing edge, then closest centre, then leaf order. */
export function directionalNeighbour(node: LayoutNode, from: number, dir: Direction): number | null {
  const rects = leafRects(node);
  const R = rects.get(from);
  if (!R) return null;
  const C = { x: R.x + R.w / 2, y: R.y + R.h / 2 };
  let best: { id: number; score: number } | null = null;
  for (const id of leafIds(node)) {
    if (id === from) continue;
    const P = rects.get(id)!;
    const c = { x: P.x + P.w / 2, y: P.y + P.h / 2 };
    let gap: number;
    let offset: number;
    if (dir === "left") {
      if (!(P.x + P.w <= R.x + TOLERANCE)) continue;
      [gap, offset] = [R.x - (P.x + P.w), Math.abs(c.y - C.y)];
    } else if (dir === "right") {
      if (!(P.x >= R.x + R.w - TOLERANCE)) continue;
      [gap, offset] = [P.x - (R.x + R.w), Math.abs(c.y - C.y)];
    } else if (dir === "up") {
      if (!(P.y + P.h <= R.y + TOLERANCE)) continue;
      [gap, offset] = [R.y - (P.y + P.h), Math.abs(c.x - C.x)];
    } else {
      if (!(P.y >= R.y + R.h - TOLERANCE)) continue;
      [gap, offset] = [P.y - (R.y + R.h), Math.abs(c.x - C.x)];
    }
    const score = 2 * Math.max(0, gap) + offset;
    if (!best || score < best.score) best = { id, score };
  }
  return best ? best.id : null;
}

/** The target's leaf becomes an even split with the moved pane on the asked side. */
export function putBeside(node: LayoutNode, target: number, moved: number, side: Side): LayoutNode {
  return replaceLeaf(node, target, (old) => {
    const pane = leaf(moved);
    if (side === "left") return split("row", 0.5, pane, old);
    if (side === "right") return split("row", 0.5, old, pane);
    if (side === "top") return split("col", 0.5, pane, old);
    return split("col", 0.5, old, pane);
  });
}

/** A balanced chain: the first ⌈n/2⌉ items on side a. */
function balanced(items: LayoutNode[], dir: SplitDir): LayoutNode {
  if (items.length === 1) return items[0];
  const half = Math.ceil(items.length / 2);
  return split(dir, half / items.length, balanced(items.slice(0, half), dir), balanced(items.slice(half), dir));
}

/** Rows of `cols` panes, joined top to bottom. */
export function gridLayout(ids: number[], cols: number): LayoutNode {
  const rows: LayoutNode[] = [];
  for (let i = 0; i < ids.length; i += cols) rows.push(balanced(ids.slice(i, i + cols).map(leaf), "row"));
  return balanced(rows, "col");
}

export interface LayoutPreset {
  id: "cols2" | "rows2" | "grid4" | "cols4" | "grid8";
  cells: number;
  cols: number;
  rows: number;
}

export const LAYOUT_PRESETS: readonly LayoutPreset[] = [
  { id: "cols2", cells: 2, cols: 2, rows: 1 },
  { id: "rows2", cells: 2, cols: 1, rows: 2 },
  { id: "grid4", cells: 4, cols: 2, rows: 2 },
  { id: "cols4", cells: 4, cols: 4, rows: 1 },
  { id: "grid8", cells: 8, cols: 4, rows: 2 },
];
