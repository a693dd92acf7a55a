// The name a notice gives its pane: in a tab of its own the tab says best which one it is; among
// several panes the pane's own title or folder tells them apart.

const lastFolderName = (folder: string) => folder.split("/").filter(Boolean).at(-1) ?? "";

export function noticeName(tabLabel: string, title: string, folder: string, panesInTab: number): string {
  const tab = tabLabel.trim();
  const own = title.trim();
  const dir = lastFolderName(folder.trim()).trim();
  const order = panesInTab <= 1 ? [tab, own, dir] : [own, dir, tab];
  return order.find((name) => name !== "") ?? "zsh";
}
