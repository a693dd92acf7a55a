/** A folder with a leading /home/<name> or /Users/<name> shown as "~". */
export function shortenHome(path: string): string {
  return path.replace(/^\/(?:home|Users)\/[^/]+(?=\/|$)/, "~");
}
