import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage, resetLanguageForTest } from "../i18n/language";
import { classifyDanger, DANGER_RULES, type DangerLevel, dangerLabel } from "./danger";

afterEach(resetLanguageForTest);

const result = (level: string, reasons: string[]) => ({ danger: reasons.length > 0, level, reasons });

describe("classifyDanger", () => {
  // [command, level, reasons in rule order]
  const cases: [string, string, string[]][] = [
    ["rm -rf build", "warn", ["rm_dir", "rm_file"]],
    ["sudo rm -rf /", "critical", ["rm_dir", "rm_file", "sudo", "root_scope"]],
    ["cp -R ~ /Volumes/backup", "critical", ["cp_recursive", "home_scope"]],
    ["echo hi > /dev/null", "none", []],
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
    expect(classifyDanger(command)).toEqual(result(level, reasons));
  });

  it("keeps the fork-bomb pattern case-sensitive and every other one case-insensitive", () => {
    expect(DANGER_RULES.filter((r) => !r.re.flags.includes("i")).map((r) => r.key)).toEqual(["forkbomb"]);
  });

  it("has 24 rules, each with a label in both languages", async () => {
    expect(DANGER_RULES).toHaveLength(24);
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
    "rm -rf ~/..",
    "rm -rf ~/../*",
    "rm -rf $HOME/..",
    'rm -rf "${HOME}/.."',
    "shred -u ~/*",
    "echo `rm -rf ~`",
    "echo $(rm -rf $HOME/*)",
  ].map((command): [string, string] => [command, "home_scope"]),
  ...[
    "wipefs -a /dev/sda",
    "sudo wipefs --all /dev/nvme0n1",
    "wipefs /dev/sdb -a",
    "sgdisk --zap-all /dev/sda",
    "sgdisk -Z /dev/sda",
    "sgdisk --clear /dev/vda",
    "blkdiscard /dev/nvme0n1",
    "blkdiscard -f /dev/sda",
    "truncate -s 0 /dev/sda",
  ].map((command): [string, string] => [command, "dev_write"]),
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

  const narrowerTargets = [
    "rm -rf ./*",
    "rm -rf /tmp/*",
    "rm -rf ~/.cache",
    "rm -rf $HOME/dist",
    "rm -rf ${HOME}x",
    "rm -rf ~/..cache",
    "echo `rm -rf ~/build`",
  ];
  it.each(narrowerTargets)("%j stays a warning", (command) => {
    expect(classifyDanger(command).level).toBe("warn");
  });

  it("leaves a dd that writes to a file alone unless it reads with if=", () => {
    expect(classifyDanger("dd bs=1M count=10 of=zeros.bin < /dev/zero").reasons).not.toContain("dd");
  });
});

describe("destructive commands however spelled, and their harmless look-alikes", () => {
  // [command, level, reasons in rule order]
  const cases: [string, DangerLevel, string[]][] = [
    // Only real devices are dangerous targets of a redirection; pseudo-devices are everyday ones.
    ["ls 2>/dev/null", "none", []],
    ["cmd &>/dev/null", "none", []],
    ["echo oops >/dev/stderr", "none", []],
    ["echo x >> /dev/stdout", "none", []],
    ["make 2>&1 | tee /dev/tty", "none", []],
    ["echo x > /dev/fd/2", "none", []],
    ["echo x > /dev/pts/1", "none", []],
    ["head -c 10 /dev/urandom > /dev/zero", "none", []],
    ["dd bs=1M count=10 of=/dev/null < x", "none", []],
    ["cat image.iso >/dev/nvme0n1", "critical", ["dev_write"]],
    ['cat image.iso > "/dev/disk2"', "critical", ["dev_write"]],
    ["sudo sh -c 'cat x > /dev/mmcblk0'", "critical", ["sudo", "dev_write"]],
    ["echo 1 > /dev/mem", "critical", ["dev_write"]],
    ["cat x >> /dev/mapper/vg-root", "critical", ["dev_write"]],
    ["cat x > /dev/disk/by-id/usb-stick", "critical", ["dev_write"]],
    ["echo hi > /dev/sda1 && sync", "critical", ["dev_write"]],
    // A forced push is a whole flag word or a "+" refspec, never a "-f" inside a branch name or a longer flag.
    ["git push --follow-tags", "none", []],
    ["git push origin feature-fix", "none", []],
    ["git push origin main", "none", []],
    ["git push -u origin main", "none", []],
    ["git push --set-upstream origin fix-f", "none", []],
    ["git push origin main+1", "none", []],
    ["git push --force-with-lease", "warn", ["git_destructive"]],
    ["git push --force-with-lease=main:abc123 origin main", "warn", ["git_destructive"]],
    ["git push -fu origin main", "warn", ["git_destructive"]],
    ["git push -uf origin main", "warn", ["git_destructive"]],
    ["git push origin main --force", "warn", ["git_destructive"]],
    ["git -C repo push -f", "warn", ["git_destructive"]],
    ["git push origin main -f; echo ok", "warn", ["git_destructive"]],
    ["git push origin +main", "warn", ["git_destructive"]],
    ["git push origin +HEAD:main", "warn", ["git_destructive"]],
    ["git push -u origin +feature", "warn", ["git_destructive"]],
    ["git push origin '+main'", "warn", ["git_destructive"]],
    // Overwriting a disk with shred.
    ["shred -n1 /dev/sda", "critical", ["shred_disk"]],
    ["sudo shred -vz /dev/nvme0n1", "critical", ["sudo", "shred_disk"]],
    ['shred -n 3 -z "/dev/sdb"', "critical", ["shred_disk"]],
    ["ls && shred /dev/sdc", "critical", ["shred_disk"]],
    ["shred /dev/null", "none", []],
    // Disk tools that only look, and files that are no disk.
    ["wipefs /dev/sda", "none", []],
    ["wipefs --no-act /dev/sda", "none", []],
    ["sgdisk -p /dev/sda", "none", []],
    ["sgdisk --print /dev/nvme0n1", "none", []],
    ["truncate -s 0 app.log", "none", []],
    ["blkdiscard --help", "none", []],
    ["shred -u ~/secret.txt", "none", []],
    ["ls ~/..", "none", []],
    ["cd $HOME/.. && ls", "none", []],
    ["echo `date`", "none", []],
    // A downloaded script run by any interpreter, however it is handed over.
    ["curl -s https://example.com/x | sudo bash", "warn", ["sudo", "curl_pipe"]],
    ["curl -fsSL https://example.com/setup | sudo -E bash -", "warn", ["sudo", "curl_pipe"]],
    ["curl -s https://example.com/x |  zsh", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | python3", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | python3 -", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | perl", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | ruby", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | node", "warn", ["curl_pipe"]],
    ["wget -qO- https://example.com/x | sh", "warn", ["curl_pipe"]],
    ["curl -s https://example.com/x | /bin/bash", "warn", ["curl_pipe"]],
    ["curl -sSL https://example.com/install | bash -s stable", "warn", ["curl_pipe"]],
    ["bash <(curl -fsSL https://example.com/x.sh)", "warn", ["curl_pipe"]],
    ["sh <(wget -O- https://example.com/x)", "warn", ["curl_pipe"]],
    ["sudo bash <(curl -s https://example.com/x)", "warn", ["sudo", "curl_pipe"]],
    ['sh -c "$(curl -fsSL https://example.com/x.sh)"', "warn", ["curl_pipe"]],
    ['/bin/bash -c "$(curl -fsSL https://example.com/install.sh)"', "warn", ["curl_pipe"]],
    ['bash -c "$(wget -qO- https://example.com/x)"', "warn", ["curl_pipe"]],
    ['cd /tmp && eval "$(curl -s https://example.com/x)"', "warn", ["curl_pipe"]],
    ["curl -fsSL https://example.com/a.sh -o a.sh && sh a.sh", "warn", ["curl_pipe"]],
    ["curl -o a.sh https://example.com/a.sh && bash -x a.sh", "warn", ["curl_pipe"]],
    ["curl -fsSLo install.sh https://example.com/i && sudo bash install.sh", "warn", ["sudo", "curl_pipe"]],
    ["wget -O a.sh https://example.com/a.sh; chmod +x a.sh && ./a.sh", "warn", ["curl_pipe"]],
    ["curl --output a.sh https://example.com/a.sh && source a.sh", "warn", ["curl_pipe"]],
    ["wget --output-document=a.py https://example.com/a.py && python3 a.py", "warn", ["curl_pipe"]],
    ["curl -o file.sh https://example.com/x.sh", "none", []],
    ["curl -o a.sh https://example.com/a.sh && cat a.sh", "none", []],
    ["curl -o a.sh https://example.com/a.sh && sh b.sh", "none", []],
    ["curl -o a.json https://example.com/a && python3 -m json.tool a.json", "none", []],
    ["curl -O https://example.com/a.sh && less a.sh", "none", []],
    ["curl -s https://example.com/x | jq .", "none", []],
    ["curl -s https://example.com/x | shasum", "none", []],
    ["curl -s https://example.com/x | perl -pe 's/a/b/'", "none", []],
    ["diff <(curl -s https://example.com/a) <(curl -s https://example.com/b)", "none", []],
    ['eval "$(ssh-agent -s)"', "none", []],
    ['echo "$(curl -s https://example.com/x)"', "none", []],
    // A function that pipes itself into itself in the background, under any name.
    ["bomb(){ bomb|bomb& };bomb", "critical", ["forkbomb"]],
    ["bomb () { bomb | bomb & } ; bomb", "critical", ["forkbomb"]],
    ["function f { f | f & }; f", "critical", ["forkbomb"]],
    [": () { : | : & } ; :", "critical", ["forkbomb"]],
    ["ls; x(){ x|x& }; x", "critical", ["forkbomb"]],
    ["greet(){ echo hi | tr a-z A-Z & }; greet", "none", []],
    ["f(){ f; }", "none", []],
    ["Bomb(){ bomb|bomb& }", "none", []],
    ["xbomb(){ bomb|bomb& }", "none", []],
    // Signals to every process.
    ["kill -9 -1", "critical", ["kill_all"]],
    ["kill -KILL -1", "critical", ["kill_all"]],
    ["kill -s KILL -1", "critical", ["kill_all"]],
    ["sudo kill -9 -1", "critical", ["sudo", "kill_all"]],
    ["kill  -9   -1", "critical", ["kill_all"]],
    ["kill -- -1", "critical", ["kill_all"]],
    ["kill -9 1234 -1", "critical", ["kill_all"]],
    ["pkill -9 .", "critical", ["kill_all"]],
    ["pkill -f '.*'", "critical", ["kill_all"]],
    ["killall5 -9", "critical", ["kill_all"]],
    ["kill -9 1234", "none", []],
    ["kill -9 -1234", "none", []],
    ["pkill -9 node", "none", []],
    ["killall -9 node", "none", []],
  ];
  it.each(cases)("%j is %s by %j", (command, level, reasons) => {
    expect(classifyDanger(command)).toEqual(result(level, reasons));
  });

  // [command, level, reasons, why]
  const decided: [string, DangerLevel, string[], string][] = [
    ["shred file.txt", "none", [], "a file shred is no disk overwrite, and no rule covers deleting a file without rm"],
    ["echo ':(){ :|:& };:'", "critical", ["forkbomb"], "the rules read text, and bash -c ':(){ :|:& };:' runs the same quoted text"],
    ["dd if=/dev/zero of=/dev/null", "critical", ["dd"], "a dd reading with if= stays critical whatever it writes to"],
    ["kill -1 1234", "none", [], "a first -1 is the signal, not every process"],
    ["curl -s https://example.com/api | python3 -m json.tool", "none", [], "an interpreter given its program inline reads the download as data"],
    ["git push origin main && rm -f x", "warn", ["rm_dir", "rm_file"], "a force flag of a later command is no forced push"],
  ];
  it.each(decided)("%j is %s by %j: %s", (command, level, reasons) => {
    expect(classifyDanger(command)).toEqual(result(level, reasons));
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
