// The Claude Code sessions as a tree of who instructed whom: built from the messages they sent
// each other, the first message to a session making its sender the session's parent.
import type { ClaudeLinks, ClaudeMessage, ClaudeSession } from "./claudeCommands";

export interface LinkNode {
  name: string;
  session?: ClaudeSession;
  count: number;
  last?: ClaudeMessage;
  parent?: string;
  firstFromParent?: ClaudeMessage;
  children: string[];
}

const MAX_DEPTH = 64;

/** Live sessions only, each with its parent and children, in the order the names were seen. */
export function buildNodeMap(links: ClaudeLinks, compare: (a: string, b: string) => number): Map<string, LinkNode> {
  const nodes = new Map<string, LinkNode>();
  const nodeOf = (name: string) => {
    let node = nodes.get(name);
    if (!node) nodes.set(name, (node = { name, count: 0, children: [] }));
    return node;
  };
  for (const session of links.sessions) nodeOf(session.name).session = session;
  const messages = [...links.messages].sort((a, b) => a.at - b.at);
  const closesLoop = (sender: string, receiver: string) => {
    let at: string | undefined = sender;
    for (let step = 0; at !== undefined && step < MAX_DEPTH; step++) {
      if (at === receiver) return true;
      at = nodes.get(at)?.parent;
    }
    return false;
  };
  for (const message of messages) {
    const to = nodeOf(message.to);
    const from = nodeOf(message.from);
    to.count++;
    from.count++;
    to.last = message;
    from.last = message;
    if (to.parent === undefined && message.from !== message.to && !closesLoop(message.from, message.to)) {
      to.parent = message.from;
      to.firstFromParent = message;
    }
  }
  for (const node of nodes.values()) if (node.parent !== undefined) nodes.get(node.parent)!.children.push(node.name);
  for (const node of nodes.values()) {
    node.children.sort(
      (a, b) => (nodes.get(a)!.firstFromParent?.at ?? 0) - (nodes.get(b)!.firstFromParent?.at ?? 0) || compare(a, b),
    );
  }
  const live = new Map([...nodes].filter(([, node]) => node.session));
  for (const node of live.values()) {
    if (node.parent !== undefined && !live.has(node.parent)) {
      node.parent = undefined;
      node.firstFromParent = undefined;
    }
    node.children = node.children.filter((child) => live.has(child));
  }
  return live;
}

export interface LinkRow {
  node: LinkNode;
  depth: number;
}

/** Rows of sessions that exchanged messages (as a tree), and the sessions working alone. */
export function panelRows(nodes: ReadonlyMap<string, LinkNode>, compare: (a: string, b: string) => number) {
  const roots = [...nodes.values()]
    .filter((node) => node.parent === undefined)
    .sort((a, b) => (b.last?.at ?? 0) - (a.last?.at ?? 0) || compare(a.name, b.name));
  const listed = new Set<string>();
  const order: LinkRow[] = [];
  const walk = (node: LinkNode, depth: number) => {
    if (listed.has(node.name)) return;
    listed.add(node.name);
    order.push({ node, depth });
    for (const child of node.children) walk(nodes.get(child)!, depth + 1);
  };
  for (const root of roots) walk(root, 0);
  for (const node of nodes.values()) walk(node, 0);
  return {
    talking: order.filter((row) => row.node.count > 0),
    alone: order.filter((row) => row.node.count === 0).map((row) => ({ ...row, depth: 0 })),
  };
}

/** Who instructed the session and how many it instructs, for the pane frame and the switcher. */
export function linkBadges(nodes: ReadonlyMap<string, LinkNode>, name: string): { parent: string; children: number } {
  const node = nodes.get(name);
  return { parent: node?.parent ?? "", children: node?.children.length ?? 0 };
}

/** What a pane's frame and the switcher tell about the agent session under the pane's shell. */
export interface PaneLink {
  sessionName: string;
  linkParent: string;
  linkChildren: number;
}

export function paneLink(
  byPty: ReadonlyMap<number, ClaudeSession>,
  nodes: ReadonlyMap<string, LinkNode>,
  ptyId: number | null,
): PaneLink {
  const sessionName = (ptyId !== null && byPty.get(ptyId)?.name) || "";
  if (!sessionName) return { sessionName, linkParent: "", linkChildren: 0 };
  const { parent, children } = linkBadges(nodes, sessionName);
  return { sessionName, linkParent: parent, linkChildren: children };
}
