import { describe, expect, it } from "vitest";
import { canExecute, cleanCommand, hasPlaceholder, lastChars } from "./commandText";

describe("proposed commands", () => {
  it.each([
    ["ls -la", false, true],
    ["rm -rf build", false, true],
    ["find / -maxdepth 0", false, false],
    ["find / -maxdepth 0", true, true],
    ["cp {file} backup", false, false],
    ["cp {file} backup", true, false],
    ["mkfs.ext4 {device}", true, false],
    ["echo '{}' {1} {A}", false, true],
    ["", false, true],
  ])("canExecute(%j, ticked %s) is %s", (command, ack, expected) => {
    expect(canExecute(command, ack)).toBe(expected);
  });

  it.each([
    ["mv {file} {new_name}", true],
    ["tar czf {name}.tgz .", true],
    ["echo {}", false],
    ["echo {File}", false],
    ["awk '{print $1}'", false],
    ["echo {a-b}", false],
  ])("hasPlaceholder(%j) is %s", (command, expected) => {
    expect(hasPlaceholder(command)).toBe(expected);
  });

  it("removes control characters except tab and line feed", () => {
    expect(cleanCommand("ls\x1b[31m -la\r\x15\x03\x7f\x9b\tx\ny")).toBe("ls[31m -la\tx\ny");
  });

  it("keeps the tail of a long failure on a code-point boundary", () => {
    expect(lastChars("short", 4000)).toBe("short");
    expect(lastChars("a".repeat(10000) + "end", 4000)).toBe("a".repeat(3997) + "end");
    // The emoji's two halves straddle the cut: the lone low half is dropped, never sent.
    const text = "x😀" + "y".repeat(3999);
    const tail = lastChars(text, 4000);
    expect(tail).toBe("y".repeat(3999));
    expect(lastChars("😀" + "y".repeat(3998), 4000)).toBe("😀" + "y".repeat(3998));
  });
});
