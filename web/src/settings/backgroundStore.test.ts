import { describe, expect, it } from "vitest";
import { fileUrl } from "../bridge";
import { persistBackground, shownBackground } from "./backgroundStore";

const saved = "/home/u/.local/share/com.ormavel.mac/backgrounds/00ab.jpg";

describe("shownBackground", () => {
  it.each([
    ["data:image/jpeg;base64,AA==", "data:image/jpeg;base64,AA=="],
    ["", ""],
    ["https://example.com/x.jpg", ""],
    ["javascript:alert(1)", ""],
    ["data:text/html,<b>x</b>", ""],
    ["file:///etc/passwd", ""],
    ["http://127.0.0.1:1/files/%2Fetc%2Fpasswd?token=t", ""],
    ["http://127.0.0.1:1/files/%2Fa%2Fbackgrounds%2F..%2Fb.jpg?token=t", ""],
    ["http://127.0.0.1:1/files/%E0%A4%A?token=t", ""],
    ["not a url", ""],
    // Each of these would end the address inside url("…") and name an outside one after it.
    ['data:image/png,x"), url("https://example.com/t.png', ""],
    ["data:image/png,x\\22), url(https://example.com/t.png", ""],
    ["data:image/png,x\n), url(https://example.com/t.png", ""],
  ])("%j shows as %j", (value, shown) => {
    expect(shownBackground(value)).toBe(shown);
  });

  it("re-makes a saved background's address for this page, whatever server and token it was saved under", () => {
    const old = `http://127.0.0.1:1/files/${encodeURIComponent(saved)}?token=old`;
    expect(shownBackground(old)).toBe(fileUrl(saved));
  });
});

describe("persistBackground", () => {
  it("saves a picture and gives its address; keeps the picture when saving fails; passes other values", async () => {
    const picture = "data:image/png;base64,AA==";
    expect(await persistBackground(picture, async () => saved)).toBe(fileUrl(saved));
    expect(await persistBackground(picture, async () => Promise.reject(new Error("full")))).toBe(picture);
    expect(await persistBackground("", async () => saved)).toBe("");
  });
});
