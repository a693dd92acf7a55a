// The terminal colour themes, in the order of the theme list.

export interface TerminalTheme {
  background: string;
  foreground: string;
  cursor: string;
  selectionBackground: string;
  black: string;
  red: string;
  green: string;
  yellow: string;
  blue: string;
  magenta: string;
  cyan: string;
  white: string;
  brightBlack: string;
  brightRed: string;
  brightGreen: string;
  brightYellow: string;
  brightBlue: string;
  brightMagenta: string;
  brightCyan: string;
  brightWhite: string;
}

const ANSI_NAMES = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"] as const;
const BRIGHT_NAMES = ANSI_NAMES.map((n) => `bright${n[0].toUpperCase()}${n.slice(1)}`);

/** Background, foreground, cursor, selection, then the normal and the bright eight. */
function theme(row: string): TerminalTheme {
  const [background, foreground, cursor, selectionBackground, ...ansi] = row.split(" ");
  const colours: Record<string, string> = { background, foreground, cursor, selectionBackground };
  ANSI_NAMES.forEach((name, i) => (colours[name] = ansi[i]));
  BRIGHT_NAMES.forEach((name, i) => (colours[name] = ansi[8 + i]));
  return colours as unknown as TerminalTheme;
}

export const THEMES: ReadonlyArray<readonly [string, TerminalTheme]> = [
  ["tokyo-night", theme("#0b0e14 #c5c9d0 #7aa2f7 #283457 #15161e #f7768e #9ece6a #e0af68 #7aa2f7 #bb9af7 #7dcfff #a9b1d6 #414868 #f7768e #9ece6a #e0af68 #7aa2f7 #bb9af7 #7dcfff #c0caf5")],
  ["solarized-dark", theme("#002b36 #93a1a1 #93a1a1 #073642 #073642 #dc322f #859900 #b58900 #268bd2 #d33682 #2aa198 #eee8d5 #586e75 #cb4b16 #586e75 #657b83 #839496 #6c71c4 #93a1a1 #fdf6e3")],
  ["github-light", theme("#ffffff #24292e #24292e #c8e1ff #24292e #d73a49 #22863a #b08800 #0366d6 #5a32a3 #1b7c83 #6a737d #959da5 #cb2431 #28a745 #dbab09 #2188ff #8a63d2 #3192aa #d1d5da")],
  ["dracula", theme("#282a36 #f8f8f2 #f8f8f2 #44475a #21222c #ff5555 #50fa7b #f1fa8c #bd93f9 #ff79c6 #8be9fd #f8f8f2 #6272a4 #ff6e6e #69ff94 #ffffa5 #d6acff #ff92df #a4ffff #ffffff")],
  ["nord", theme("#2e3440 #d8dee9 #d8dee9 #434c5e #3b4252 #bf616a #a3be8c #ebcb8b #81a1c1 #b48ead #88c0d0 #e5e9f0 #4c566a #bf616a #a3be8c #ebcb8b #81a1c1 #b48ead #8fbcbb #eceff4")],
  ["gruvbox-dark", theme("#282828 #ebdbb2 #ebdbb2 #504945 #282828 #cc241d #98971a #d79921 #458588 #b16286 #689d6a #a89984 #928374 #fb4934 #b8bb26 #fabd2f #83a598 #d3869b #8ec07c #ebdbb2")],
  ["one-dark", theme("#282c34 #abb2bf #528bff #3e4451 #282c34 #e06c75 #98c379 #e5c07b #61afef #c678dd #56b6c2 #abb2bf #5c6370 #e06c75 #98c379 #e5c07b #61afef #c678dd #56b6c2 #ffffff")],
  ["catppuccin-mocha", theme("#1e1e2e #cdd6f4 #f5e0dc #414458 #45475a #f38ba8 #a6e3a1 #f9e2af #89b4fa #f5c2e7 #94e2d5 #bac2de #585b70 #f38ba8 #a6e3a1 #f9e2af #89b4fa #f5c2e7 #94e2d5 #a6adc8")],
  ["monokai", theme("#272822 #f8f8f2 #f8f8f0 #49483e #272822 #f92672 #a6e22e #f4bf75 #66d9ef #ae81ff #a1efe4 #f8f8f2 #75715e #f92672 #a6e22e #f4bf75 #66d9ef #ae81ff #a1efe4 #f9f8f5")],
  ["github-dark", theme("#0d1117 #c9d1d9 #58a6ff #264f78 #484f58 #ff7b72 #3fb950 #d29922 #58a6ff #bc8cff #39c5cf #b1bac4 #6e7681 #ffa198 #56d364 #e3b341 #79c0ff #d2a8ff #56d4dd #f0f6fc")],
  ["solarized-light", theme("#fdf6e3 #586e75 #657b83 #eee8d5 #073642 #dc322f #859900 #b58900 #268bd2 #d33682 #2aa198 #eee8d5 #002b36 #cb4b16 #586e75 #657b83 #839496 #6c71c4 #93a1a1 #fdf6e3")],
];

const BY_NAME = new Map(THEMES);

/** An unknown name counts as tokyo-night. */
export function themeOf(name: string): TerminalTheme {
  return BY_NAME.get(name) ?? BY_NAME.get("tokyo-night")!;
}
