import { describe, expect, it } from "vitest";
import { droppedPaths, hasFiles, textForDrop } from "./fileDrop";

function drag(data: Record<string, string>, types = ["Files", ...Object.keys(data)]): DataTransfer {
  return { types, getData: (type: string) => data[type] ?? "" } as unknown as DataTransfer;
}

describe("dropped files", () => {
  it("reads file addresses of the local host, decoded, and skips everything else", () => {
    const list = [
      "file:///home/u/My%20Notes/a%27b.txt",
      "file://localhost/tmp/x",
      "file://elsewhere/tmp/y",
      "https://example.com/z",
      "",
    ].join("\r\n");
    expect(droppedPaths(drag({ "text/uri-list": list }))).toEqual(["/home/u/My Notes/a'b.txt", "/tmp/x"]);
    expect(droppedPaths(drag({ "text/plain": "file:///etc/hosts" }))).toEqual(["/etc/hosts"]);
    expect(droppedPaths(null)).toEqual([]);
  });

  it("types plain paths bare and others single-quoted, each followed by a blank", () => {
    expect(textForDrop(["/tmp/a b.txt", "/tmp/it's", "/srv/x-1,2:@%+=.c"])).toBe(
      `'/tmp/a b.txt' '/tmp/it'\\''s' /srv/x-1,2:@%+=.c `,
    );
    expect(textForDrop([])).toBe("");
  });

  it("sees files only when the drag carries them", () => {
    expect(hasFiles(drag({}, ["Files"]))).toBe(true);
    expect(hasFiles(drag({}, ["text/plain"]))).toBe(false);
    expect(hasFiles(null)).toBe(false);
  });
});
