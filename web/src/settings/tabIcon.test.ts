import { describe, expect, it } from "vitest";
import { buildChipIcon, buildLucideIcon, chipTextColor, parseTabIcon } from "./tabIcon";

describe("tab icon strings", () => {
  it.each([
    ["", { kind: "none" }],
    ["   ", { kind: "none" }],
    ["lucide:rocket", { kind: "lucide", name: "rocket" }],
    ["lucide:rocket:#ff6b6b", { kind: "lucide", name: "rocket", color: "#ff6b6b" }],
    ["lucide:rocket:red", { kind: "lucide", name: "rocket" }],
    ["lucide:nosuch", { kind: "text", text: "lucide:nosuch" }],
    ["chip:Go:#00add8", { kind: "chip", text: "Go", color: "#00add8" }],
    ["chip:Py", { kind: "chip", text: "Py", color: "#546e7a" }],
    ["chip: C++ :blue", { kind: "chip", text: "C++", color: "#546e7a" }],
    ["chip:a:b:#000000", { kind: "chip", text: "a:b", color: "#000000" }],
    ["chip:abcd:#000000", { kind: "text", text: "chip:abcd:#000000" }],
    ["chip::#000000", { kind: "text", text: "chip::#000000" }],
    ["chip:日本語:#000000", { kind: "chip", text: "日本語", color: "#000000" }],
    ["data:image/png;base64,AAAA", { kind: "image", src: "data:image/png;base64,AAAA" }],
    ["🚀", { kind: "text", text: "🚀" }],
  ])("reads %j", (icon, spec) => expect(parseTabIcon(icon)).toEqual(spec));

  it("builds icon strings that read back the same", () => {
    expect(buildLucideIcon("git-branch")).toBe("lucide:git-branch");
    expect(buildLucideIcon("git-branch", "#69db7c")).toBe("lucide:git-branch:#69db7c");
    expect(buildChipIcon(" K:8:s:x ")).toBe("chip:K8s:#546e7a");
    expect(parseTabIcon(buildChipIcon("Rust", "#ce5c2d"))).toEqual({ kind: "chip", text: "Rus", color: "#ce5c2d" });
  });

  it.each([
    ["#ffd43b", "#1a1a1a"],
    ["#00add8", "#ffffff"],
    ["#546e7a", "#ffffff"],
    ["blue", "#ffffff"],
  ])("writes on a %s chip in %s", (chip, text) => expect(chipTextColor(chip)).toBe(text));
});
