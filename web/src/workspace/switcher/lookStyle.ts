import { shownBackground } from "../../settings/backgroundStore";
import type { PaneLook } from "./terminalEntries";

/** A pane's tile: its look's colour, with its image dimmed by black. */
export function lookStyle(look: PaneLook) {
  const shade = `rgba(0, 0, 0, ${look.dim})`;
  const shown = shownBackground(look.image);
  const image = shown ? `linear-gradient(${shade}, ${shade}), url("${shown}")` : undefined;
  return { backgroundColor: look.color, backgroundImage: image, backgroundSize: "cover", backgroundPosition: "center" };
}
