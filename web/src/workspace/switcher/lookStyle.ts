import type { PaneLook } from "./terminalEntries";

/** A pane's tile: its look's colour, with its image dimmed by black. */
export function lookStyle(look: PaneLook) {
  const shade = `rgba(0, 0, 0, ${look.dim})`;
  const image = look.image ? `linear-gradient(${shade}, ${shade}), url("${look.image}")` : undefined;
  return { backgroundColor: look.color, backgroundImage: image, backgroundSize: "cover", backgroundPosition: "center" };
}
