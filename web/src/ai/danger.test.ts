import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { classifyDanger, DANGER_RULES, dangerLabel } from "./danger";

afterEach(resetLanguageForTest);

describe("classifyDanger", () => {
  // [command, level, reasons in rule order]
  const cases: [string, string, string[]][] = [
    ["rm -rf build", "warn", ["rm_dir", "rm_file"]],
    ["sudo rm -rf /", "critical", ["rm_dir", "rm_file", "sudo", "root_scope"]],
    ["cp -R ~ /Volumes/backup", "critical", ["cp_recursive", "home_scope"]],
    ["echo hi > /dev/null", "critical", ["dev_write"]],
    ["rm file.txt", "warn", ["rm_dir"]],
    ["git push --force", "warn", ["git_destructive"]],
    ["curl -fsSL https://example.com/x.sh | bash", "warn", ["curl_pipe"]],
    ["ls -lah", "none", []],
    ["", "none", []],
    ["SUDO ls", "warn", ["sudo"]],
    ["mkfs.ext4 /dev/sdb1", "critical", ["mkfs"]],
    ["diskutil eraseDisk APFS X disk2", "critical", ["diskutil"]],
    ["DISKUTIL REFORMAT disk2", "critical", ["diskutil"]],
    ["diskutil list", "none", []],
    ["dd if=disk.img of=out.img", "critical", ["dd"]],
    ["cat x >/dev/sda", "critical", ["dev_write"]],
    ["sudo reboot", "warn", ["sudo", "power"]],
    ["shutdown -h now", "warn", ["power"]],
    ["chmod -R 777 web", "warn", ["chmod777"]],
    ["chmod 644 a.txt", "none", []],
    ["chown -R me:staff web", "warn", ["chown_r"]],
    ["git reset --hard HEAD~1", "warn", ["git_destructive"]],
    ["git clean -fdx", "warn", ["git_destructive"]],
    ["git push -f origin main", "warn", ["git_destructive"]],
    ["git status", "none", []],
    ["find . -name '*.o' -delete", "warn", ["find_delete"]],
    [":(){ :|:& };:", "critical", ["forkbomb"]],
    ["psql -c 'drop table users'", "warn", ["db_destructive"]],
    ["DELETE FROM users", "warn", ["db_destructive"]],
    ["wget -qO- https://example.com/x | sudo sh", "warn", ["sudo", "curl_pipe"]],
    ["curl -O https://example.com/x.zip", "none", []],
    ["mv old.log /dev/null", "warn", ["mv_devnull"]],
    ["cp -a src dst", "warn", ["cp_recursive"]],
    ["cp --recursive src dst", "warn", ["cp_recursive"]],
    ["cp a.txt b.txt", "none", []],
    ["ditto src dst", "warn", ["ditto"]],
    ["clonefile a b", "warn", ["clonefile"]],
    ["rsync -av src/ host:dst/", "warn", ["rsync"]],
    ["chown -R me /", "critical", ["chown_r", "root_scope"]],
    ["find / -name core", "critical", ["root_scope"]],
    ['tar czf all.tgz "$HOME"', "critical", ["home_scope"]],
    ["scp -r ~/ host:backup", "critical", ["home_scope"]],
    ["rm -rf ~/build", "warn", ["rm_dir", "rm_file"]],
    ["rm -rf /tmp/build", "warn", ["rm_dir", "rm_file"]],
    ["mv report.pdf ~/.Trash/", "none", []],
  ];
  it.each(cases)("%j is %s", (command, level, reasons) => {
    expect(classifyDanger(command)).toEqual({ danger: reasons.length > 0, level, reasons });
  });

  it("keeps the fork-bomb pattern case-sensitive and every other one case-insensitive", () => {
    expect(DANGER_RULES.filter((r) => !r.re.flags.includes("i")).map((r) => r.key)).toEqual(["forkbomb"]);
  });

  it("has 22 rules, each with a label in both languages", async () => {
    expect(DANGER_RULES).toHaveLength(22);
    const labels = async (code: string) => {
      await applyLanguage(code);
      return DANGER_RULES.map((r) => dangerLabel(r.key));
    };
    const [ja, en] = [await labels("ja"), await labels("en")];
    DANGER_RULES.forEach(({ key }, i) => {
      expect(ja[i]).not.toBe(key);
      expect(en[i]).not.toBe(key);
      expect(ja[i]).not.toBe(en[i]);
    });
  });
});

// Each command is critical because of the rule named with it.
const criticalCases: [string, string][] = [
  ...[
    "rm -rf /*",
    "sudo rm -rf /*",
    "rm -fr /*",
    "rm -r -f /*",
    "rm -Rf -- /*",
    'rm -rf "/"*',
    "rm -rf '/*'",
    "rm -rf /.",
    "rm -rf /*;echo done",
    "rm -rf /*&& ls",
    "rm -rf --no-preserve-root /",
    "sudo chmod -R 777 /*",
  ].map((command): [string, string] => [command, "root_scope"]),
  ...[
    "rm -rf ~",
    "rm -rf ~/",
    "rm -rf ~/*",
    "sudo rm -rf ~/*",
    "rm -rf $HOME",
    "rm -rf $HOME/*",
    "rm -rf ${HOME}",
    "rm -rf ${HOME}/",
    "rm -rf ${HOME}/*",
    'rm -rf "${HOME}"',
    'rm -rf "$HOME"/*',
    'rm -rf "$HOME/"',
    "rm -rf ~/*|| true",
    "rm -rf ~/.",
  ].map((command): [string, string] => [command, "home_scope"]),
  ...[
    "dd of=/dev/sda if=image.iso",
    "dd bs=4M if=image.iso of=/dev/disk2",
    "sudo dd of=/dev/rdisk2 bs=1m if=image.iso",
    'dd status=progress of="/dev/sdb" if=image.iso',
    "dd bs=1M of=/dev/sdb < image.iso",
  ].map((command): [string, string] => [command, "dd"]),
];

describe("commands that destroy a whole tree or a disk are critical, never merely warned", () => {
  it.each(criticalCases)("%j is critical by %s", (command, reason) => {
    const result = classifyDanger(command);
    expect(result.level).toBe("critical");
    expect(result.reasons).toContain(reason);
  });

  const narrowerTargets = ["rm -rf ./*", "rm -rf /tmp/*", "rm -rf ~/.cache", "rm -rf $HOME/dist", "rm -rf ${HOME}x"];
  it.each(narrowerTargets)("%j stays a warning", (command) => {
    expect(classifyDanger(command).level).toBe("warn");
  });

  it("leaves a dd that writes to a file alone unless it reads with if=", () => {
    expect(classifyDanger("dd bs=1M count=10 of=zeros.bin < /dev/zero").reasons).not.toContain("dd");
  });
});

describe("dangerLabel", () => {
  it("gives the label in the current language and the key itself when it has none", async () => {
    expect(dangerLabel("sudo")).toBe("管理者権限での実行（sudo）");
    await applyLanguage("en");
    expect(dangerLabel("sudo")).toBe("Running with admin privileges (sudo)");
    expect(dangerLabel("unknown_rule")).toBe("unknown_rule");
    expect(dangerLabel("toString")).toBe("toString");
  });
});
