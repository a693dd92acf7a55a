import { describe, expect, it } from "vitest";
import { splitWords } from "./commandWords";
import { continuesClaude, notWorthResuming, resumeCommand, resumedSessionId } from "./resumeCommand";

describe("resume commands", () => {
  it.each([
    // [foreground command as the native side quotes it, known session id, typed back]
    ["claude --resume abc --model x", "def", "claude --model x --resume def"],
    ["claude --resume abc --model x", undefined, "claude --model x --resume abc"],
    ["claude", undefined, "claude --continue"],
    ["claude -c", undefined, "claude --continue"],
    // The known id comes back from the saved session: anything but a plain word is ignored.
    ["claude", "x; touch PWNED", "claude --continue"],
    ["claude -r abc", "$(touch PWNED)", "claude --resume abc"],
    ["claude", "a".repeat(129), "claude --continue"],
    ["/usr/local/bin/claude -c --verbose", undefined, "claude --verbose --continue"],
    ["claude -r -x", undefined, "claude -x --continue"],
    ["claude 'fix; rm -rf build'", undefined, "claude 'fix; rm -rf build' --continue"],
    ["claude 'fix; touch PWNED;' --continue", undefined, "claude 'fix; touch PWNED;' --continue"],
    ["claude -r 'it'\\''s' -p x", undefined, "claude -p x --resume 'it'\\''s'"],
    ["codex", undefined, "codex resume --last"],
    ["codex --model o3", undefined, "codex resume --last"],
    ["codex resume 123", undefined, "codex resume 123"],
    ["sh -c 'cd build && rm -rf *'", undefined, "sh -c 'cd build && rm -rf *'"],
    ["claude $'fix\\x15; touch PWNED' -c", undefined, "claude $'fix\\x15; touch PWNED' --continue"],
    ["sh -c $'sleep 1\\x0atouch MARK'", undefined, "sh -c $'sleep 1\\x0atouch MARK'"],
    ["  make watch ", undefined, "make watch"],
  ])("%s (known id %s) → %s", (command, known, expected) => {
    expect(resumeCommand(command, known)).toBe(expected);
  });

  it("keeps each word's text and reads its value as the shell does", () => {
    expect(splitWords(`sh -c 'cd build && rm -rf *' "a \\"b\\"" c\\ d '' 'it'\\''s'`)).toEqual([
      { raw: "sh", value: "sh" },
      { raw: "-c", value: "-c" },
      { raw: "'cd build && rm -rf *'", value: "cd build && rm -rf *" },
      { raw: '"a \\"b\\""', value: 'a "b"' },
      { raw: "c\\ d", value: "c d" },
      { raw: "''", value: "" },
      { raw: "'it'\\''s'", value: "it's" },
    ]);
    expect(splitWords("'unclosed quote")).toEqual([{ raw: "'unclosed quote", value: "unclosed quote" }]);
    expect(splitWords(`$'a\\x0db' $'c\\x7f\\'\\\\' $'/\\xffé' -r`)).toEqual([
      { raw: "$'a\\x0db'", value: "a\rb" },
      { raw: "$'c\\x7f\\'\\\\'", value: "c\x7f'\\" },
      { raw: "$'/\\xffé'", value: "/\xffé" },
      { raw: "-r", value: "-r" },
    ]);
  });

  it.each([
    ["git log", true],
    ["ls -la", true],
    ["/usr/bin/sleep 600", true],
    ["", true],
    ["make watch", false],
    ["claude", false],
    ["'/opt/my tools/top'", true],
  ])("%s is not worth resuming: %s", (command, skipped) => {
    expect(notWorthResuming(command)).toBe(skipped);
  });

  it("reads the continue flags and the resumed id of a claude command", () => {
    expect(continuesClaude("claude --continue")).toBe(true);
    expect(continuesClaude("claude -r abc")).toBe(true);
    expect(continuesClaude("claude 'fix --continue'")).toBe(false);
    expect(continuesClaude("codex --continue")).toBe(false);
    expect(resumedSessionId("claude --model x -r abc")).toBe("abc");
    expect(resumedSessionId("claude --resume --verbose")).toBeUndefined();
  });
});
